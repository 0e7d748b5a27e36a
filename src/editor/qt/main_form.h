// TMainForm: Scrivant's main window. It shows the editor model (tabs, result pane, status panels),
// forwards menus, mouse and drops to it, and answers its dialogs.
#pragma once

#include <QMainWindow>

#include <QColor>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor_model.h"
#include "platform/qt/qt_clipboard.h"
#include "shared/qt/menu_rows.h"

class QAction;
class QColorDialog;
class QFileDialog;
class QLabel;
class QMenu;
class QWidget;

namespace platform {
class QtMemo;
}
namespace shared {
class TCheckForm;
class TDocumentTabWidget;
class TReplaceForm;
class Tinfo;
}  // namespace shared

namespace editor {

class TBatchForm;
class TFixedStringForm;
class TFontDialog;
class THelpForm;
class TSrchWordGetForm;
class TStringExchangeForm;

class TMainForm : public QMainWindow, private EditorUi {
    Q_OBJECT

public:
    // The settings come from the current user's registry.
    explicit TMainForm(QWidget* parent = nullptr);
    explicit TMainForm(platform::RegistryStore& registry, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The command-line arguments the first show opens; by default the application's own.
    void SetArguments(std::vector<std::string> args) { args_ = std::move(args); }

    TEditorModel& Model() { return *model_; }
    platform::Clipboard& Clipboard() { return clipboard_; }

    // Components, under their designer names.
    shared::TDocumentTabWidget* PageControl1 = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    platform::QtMemo* WMemo = nullptr;
    QLabel* StatusPanel[2] = {nullptr, nullptr};
    QMenu* PopupMenu1 = nullptr;
    QFileDialog* OpenDialog1 = nullptr;
    QFileDialog* SaveDialog1 = nullptr;
    QFileDialog* PathOpenDialog = nullptr;
    QFileDialog* BatchSaveDialog = nullptr;
    TFontDialog* FontDialog1 = nullptr;
    QColorDialog* ColorDialog1 = nullptr;

    TSrchWordGetForm* SrchWordGetForm = nullptr;
    THelpForm* HelpForm = nullptr;
    shared::Tinfo* info = nullptr;
    shared::TReplaceForm* ReplaceForm = nullptr;
    shared::TCheckForm* CheckForm = nullptr;
    TBatchForm* BatchForm = nullptr;
    TFixedStringForm* FixedStringForm = nullptr;
    TStringExchangeForm* StringExchangeForm = nullptr;

    // Menu items by name ("NewMenu", "SearchStrMenu", ...) and the menus by the names of their top
    // items ("FileMenu", "EditMenu", "SearchMenu", "N5", "HelpMenu").
    QAction* Item(const char* name) const;
    QMenu* Menu(const char* name) const;

    void TopicsMenuClick();
    void SupportMenuClick();
    void CloseNemuClick() { close(); }
    // Display: the font or background colour of the active memo, or of every memo in tab order.
    void DisplayStringClick();
    void DisplayPanelClick();
    void DisplayAllStringClick();
    void DisplayAllPanelClick();

    // The drop of a list of files (native paths); returns the drop action taken.
    Qt::DropAction DropFileTarget1Drop(const std::vector<std::string>& files, Qt::DropAction proposed);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void BuildMenus();
    void PlaceCheckForm();
    void SetUpMemo(platform::QtMemo& memo);
    // One row of a menu: an item with the model's or the window's handler, or a separator (no name).
    using MenuRow = shared::MenuRow<TEditorModel, TMainForm>;
    void AddItems(QMenu* menu, std::initializer_list<MenuRow> rows);
    void ApplyStates(const std::vector<MenuItemState>& states);
    // The memo that a watched object is (or whose viewport it is); null for anything else.
    platform::QtMemo* MemoOf(QObject* watched, bool viewport) const;
    // Forwards a mouse event to the memo first, so the memo's caret and selection have moved before
    // the box corners are read from them.
    bool MemoMouseEvent(platform::QtMemo& memo, QObject* viewport, QEvent* event);
    bool ChooseFont();
    bool ChooseColor();
    void ApplyFont(platform::QtMemo& memo) const;
    void ApplyBackground(platform::QtMemo& memo) const;

    // EditorUi
    void StatusChanged(int panel) override;
    void ResultPaneShown(bool shown) override;
    void ProcessMessages() override;
    bool AskYesNo(std::string_view question) override;
    void ErrorBox(std::string_view message) override;
    std::optional<std::vector<std::string>> OpenFiles(const std::string& initial_dir) override;
    std::optional<SaveChoice> SaveFileAs(const std::string& file_name) override;
    std::optional<std::string> ChoosePathFile(const std::string& initial_dir) override;
    std::optional<SearchChoice> AskSearch(const std::string* preset) override;
    std::optional<ReplaceChoice> AskReplace(const std::string* preset) override;
    int ConfirmReplace(const std::string& question) override;
    void AddSearchWord(const std::string& word) override;
    std::optional<FixedStringChoice> AskFixedString(const std::string& text) override;
    std::optional<ExchangeChoice> AskStringExchange(const ExchangeChoice& shown) override;
    bool AskSaveAndRun(const std::string& question) override;
    std::optional<std::string> ChooseExecFile(const std::string& initial_dir) override;
    void AbortBox(std::string_view message) override;

    platform::QtClipboard clipboard_;
    std::unique_ptr<TEditorModel> model_;
    std::optional<std::vector<std::string>> args_;
    bool shown_ = false;
    QObject* wmemo_viewport_ = nullptr;  // compared only: events may come while it is being destroyed
    bool forwarding_ = false;  // a memo's mouse event is being handed to the memo itself
    QColor last_color_;         // the colour dialog's last choice
    std::map<QString, QAction*> items_;
};

}  // namespace editor
