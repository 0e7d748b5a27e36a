// Scrivant's main window without its widgets: the document tabs, the result pane's text and the hit
// list, the status panels, the settings and every command of the documents, the search and the
// replace. The window (qt/main_form) shows this state and answers the dialogs through EditorUi.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/box_edit.h"
#include "editor/find_list.h"
#include "editor/related_execution.h"
#include "editor/settings.h"
#include "editor/string_exchange.h"
#include "platform/clipboard.h"
#include "platform/registry.h"
#include "platform/text_model.h"
#include "shared/document_tabs.h"
#include "shared/memo_helpers.h"

namespace editor {

// Status and messages of the editor (code page 932).
namespace msg {
inline constexpr std::string_view kNew = "\x90V\x8bK";  // "新規"
inline constexpr std::string_view kNoFile =
    "\x83t\x83@\x83" "C\x83\x8b\x82\xaa\x8aJ\x82\xa9\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1\x81" "B";  // "ファイルが開かれていません。"
inline constexpr std::string_view kSaved = "\x95\xdb\x91\xb6\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81" "B";  // "保存しました。"
inline constexpr std::string_view kNewFile =
    "\x90V\x8bK\x83t\x83@\x83" "C\x83\x8b\x82\xc5\x82\xb7\x81" "B\x95\xdb\x91\xb6\x90\xe6?";  // "新規ファイルです。保存先?"
inline constexpr std::string_view kFileMissing =
    "*** \x83t\x83@\x83" "C\x83\x8b\x82\xaa\x91\xb6\x8d\xdd\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1\x81" "B";  // "*** ファイルが存在していません。"
inline constexpr std::string_view kAlreadyOpen =
    "\x83t\x83@\x83" "C\x83\x8b\x82\xcd\x81" "A\x82\xb7\x82\xc5\x82\xc9\x8aJ\x82\xa2\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81" "B";  // "ファイルは、すでに開いています。"
inline constexpr std::string_view kReplaceExisting =
    " \x82\xcd\x8a\xf9\x82\xc9\x91\xb6\x8d\xdd\x82\xb5\x82\xdc\x82\xb7\x81" "B\x92u\x82\xab\x8a\xb7\x82\xa6\x82\xdc\x82\xb7\x82\xa9?";  // " は既に存在します。置き換えますか?"
inline constexpr std::string_view kNoSearchText =
    "\x8c\x9f\x8d\xf5\x95\xb6\x8e\x9a\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81" "B";  // "検索文字がありません。"
inline constexpr std::string_view kNoReplaceText =
    "\x92u\x8a\xb7\x95\xb6\x8e\x9a\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81" "B";  // "置換文字がありません。"
}  // namespace msg

struct SaveChoice {
    std::string name;      // as the dialog returns it
    int filter_index = 1;  // from 1
};

struct SearchChoice {
    std::string text;  // the combo box's text
    int target = 0;    // 0 the active document, 1 every document
    int distinct = 0;  // 0 case matters, 1 case-blind
};

struct FixedStringChoice {
    std::string piece;  // Edit1's text
    int count = 0;      // the spin edit's value
};

// One item of a menu as the menu's opening handler leaves it.
struct MenuItemState {
    std::string_view name;  // the item's designer name
    bool enabled;
    bool operator==(const MenuItemState&) const = default;
};

struct ReplaceChoice {
    std::string search;
    std::string replacement;
    int target = 0;
    int distinct = 0;
};

// What the model asks of its window: dialogs, and notes that the view has to follow.
class EditorUi : public RelExecUi {
public:
    ~EditorUi() override = default;
    virtual void StatusChanged(int /*panel*/) {}
    virtual void ResultPaneShown(bool /*shown*/) {}
    virtual void ProcessMessages() {}
    // A confirmation with the buttons Yes and No; true for Yes.
    virtual bool AskYesNo(std::string_view question) = 0;
    // The framework's error box.
    void ErrorBox(std::string_view message) override = 0;
    // OpenDialog1: several existing files; nothing when cancelled.
    virtual std::optional<std::vector<std::string>> OpenFiles(const std::string& initial_dir) = 0;
    // SaveDialog1 with a file name filled in; nothing when cancelled.
    virtual std::optional<SaveChoice> SaveFileAs(const std::string& file_name) = 0;
    // PathOpenDialog; nothing when cancelled.
    virtual std::optional<std::string> ChoosePathFile(const std::string& initial_dir) = 0;
    // The search dialog; `preset` (when given) becomes the combo box's text first.
    virtual std::optional<SearchChoice> AskSearch(const std::string* preset) = 0;
    // The replace dialog; `preset` (when given) becomes the search edit's text first.
    virtual std::optional<ReplaceChoice> AskReplace(const std::string* preset) = 0;
    // The replace confirmation with the memo's occurrence selected; returns 1, 5, 8 or 2.
    virtual int ConfirmReplace(const std::string& question) = 0;
    // Adds a word at the end of the search dialog's drop-down list.
    virtual void AddSearchWord(const std::string& /*word*/) {}
    // FixedStringForm with Edit1 set to `text`; the piece and the count, nothing when cancelled.
    virtual std::optional<FixedStringChoice> AskFixedString(const std::string& /*text*/) { return std::nullopt; }
    // StringExchangeForm filled with the stored delimiter and end text; nothing when cancelled.
    virtual std::optional<ExchangeChoice> AskStringExchange(const ExchangeChoice& /*shown*/) { return std::nullopt; }
    // Related execution (BatchForm, BatchSaveDialog, the error box with Abort).
    bool AskSaveAndRun(const std::string& /*question*/) override { return false; }
    std::optional<std::string> ChooseExecFile(const std::string& /*initial_dir*/) override { return std::nullopt; }
    void AbortBox(std::string_view /*message*/) override {}
};

class TEditorModel {
public:
    TEditorModel(EditorUi& ui, platform::Clipboard& clipboard, platform::RegistryStore& registry);

    // ---- start and end
    // FormShow: the command-line arguments (without the program) open first, then a new document.
    void FormShow(const std::vector<std::string>& args);
    // Asked before the window closes: a modified document asks the close question once.
    bool CloseQuery();
    // FormClose: stores the settings.
    void FormClose();

    // ---- documents: every path is native (the system's bytes, see platform/paths.h); captions,
    // status texts, the hit list and the clipboard get its code page 932 display form
    void NewDocument(std::string caption);
    void OpenDocument(const std::string& path);
    int SaveActiveDocument();  // 0 saved (or no tab), 1 new document, 2 file gone; -1 write failed
    void NewMenuClick();
    void FileOpenMenuClick();
    void FileSaveMenuClick();
    void RenameSaveMenuClick();
    void AllFileSaveMenuClick();
    void CloseFileMenuClick();
    void FileAllClearMenuClick();
    void N9Click();
    void FileNameCopyMenuClick();
    void FilePathCopyClick();
    // DropFileTarget1Drop: returns the drop effect to answer (a move is answered with none).
    int DropFiles(const std::vector<std::string>& files, int effect);

    // ---- search and replace
    void SearchStrMenuClick();
    void SearchPage(int tab_index);
    void WMemoDblClick();
    void AddStringMenuClick();
    void ChangeStrMenuClick();
    void Label1Click() { SetResultPane(false); }

    // ---- box editing: the memo events give the corners, shared by every tab
    void OnMouseDownClick(const platform::TextSelection& memo);
    void OnMouseUpClick(const platform::TextSelection& memo);
    void OnMemoKeyUp(const platform::TextSelection& memo);
    TBox Box() const { return TBox{BoxStartCol, BoxStartLine, BoxEndCol, BoxEndLine}; }
    void SquareCopyClick();
    void SquareCutClick();
    void SquarePasteClick();
    void SquareStringClick();

    // ---- string exchange and related execution
    void StringExchangeClick();
    void RelExecMenuClick();

    // ---- clipboard commands on the active document
    void CopyMenuClick();
    void CutMenuClick();
    void PasteMenuClick();
    void AllSelectMenuClick();

    // ---- menus: each opening handler empties status panel 1 and gives the states of its items
    std::vector<MenuItemState> FileMenuClick();
    std::vector<MenuItemState> EditMenuClick();
    std::vector<MenuItemState> SearchMenuClick();
    std::vector<MenuItemState> N5Click();
    void HelpMenuClick() { SetStatus(1, ""); }
    // "起動時に新規を作成": inverts the check mark and stores it as the start-up setting.
    void CreatNewFileClick();
    // The check mark of "起動時に新規を作成"; set until the File menu is first opened.
    bool CreatNewFileChecked = true;

    // ---- the tab row
    // Returns whether the press started a tab drag (other buttons open the pop-up menu).
    bool TabMouseDown(bool left_button, int x);
    shared::TTabDrag::Cursor TabMouseMove(int x) const { return Drag.MouseMove(x); }
    // hit_index: the tab under the pointer at the release, -1 for none.
    shared::TTabDrag::Cursor TabMouseUp(bool left_button, int x, int hit_index);

    // ---- status panels
    const std::string& Status(int panel) const { return status_[panel == 0 ? 0 : 1]; }
    void SetStatus(int panel, std::string_view text);
    bool ResultPaneVisible() const { return result_pane_; }

    shared::TDocumentTabs PageControl1;
    platform::TextModel WMemo;  // the result pane's lines
    platform::TextSelection WMemoSel{WMemo};  // the result pane's selection, which its memo shows
    TRegistory Settings;
    TFindList FindList;
    std::string SearchText;
    std::string ReplaceText;
    int32_t BoxStartCol = 0;
    int32_t BoxStartLine = 0;
    int32_t BoxEndCol = 0;
    int32_t BoxEndLine = 0;
    int32_t ReplaceAnswer = 0;
    shared::TTabDrag Drag;
    // The hidden scratch memo through which box editing and the string exchange use the clipboard.
    platform::TextModel Work;

private:
    void SetResultPane(bool shown);
    bool CloseActiveTab();
    void ReportSave(int result);
    std::optional<std::string> ActiveSelection();

    EditorUi& ui_;
    platform::Clipboard& clipboard_;
    platform::RegistryStore& registry_;
    std::string status_[2];
    bool result_pane_ = false;
    bool search_case_blind_ = false;  // the case choice of the running search
};

}  // namespace editor
