// Scrivant's box editing, string exchange, related execution, clipboard commands and the enabling
// rules of its menus, as commands of the editor model.
#include "editor/editor_model.h"

#include "editor/box_edit.h"
#include "editor/related_execution.h"
#include "editor/string_exchange.h"

namespace editor {

// ---- box corners: shared by every tab, so a corner taken in one tab is used as it is in another

void TEditorModel::OnMouseDownClick(const platform::TextSelection& memo) {
    const shared::TPoint start = shared::GetMemoSelStartPos(memo);
    BoxStartCol = start.X;
    BoxStartLine = start.Y;
    SetStatus(0, StartCornerStatus(Box()));
}

void TEditorModel::OnMouseUpClick(const platform::TextSelection& memo) {
    // A tab drag never survives a release over a memo.
    Drag.Cancel();
    const shared::TPoint end = shared::GetMemoCursorPos(memo);
    BoxEndCol = end.X;
    BoxEndLine = end.Y;
    SetStatus(0, CornersStatus(Box()));
}

void TEditorModel::OnMemoKeyUp(const platform::TextSelection& memo) {
    // The keyboard moves the end corner only; the status bar stays as it is.
    const shared::TPoint end = shared::GetMemoCursorPos(memo);
    BoxEndCol = end.X;
    BoxEndLine = end.Y;
}

// ---- box commands

void TEditorModel::SquareCopyClick() {
    SetStatus(1, "");
    if (const platform::TextModel* memo = PageControl1.ActiveMemo()) BoxCopy(*memo, Box(), Work, clipboard_);
}

void TEditorModel::SquareCutClick() {
    SetStatus(1, "");
    if (platform::TextModel* memo = PageControl1.ActiveMemo()) BoxCut(*memo, Box(), Work, clipboard_);
}

void TEditorModel::SquarePasteClick() {
    SetStatus(1, "");
    if (platform::TextModel* memo = PageControl1.ActiveMemo()) BoxPaste(*memo, BoxStartCol, BoxStartLine, Work, clipboard_);
}

void TEditorModel::SquareStringClick() {
    SetStatus(1, "");
    platform::TextModel* memo = PageControl1.ActiveMemo();
    if (memo == nullptr) return;
    const auto choice = ui_.AskFixedString(std::string(FirstLineOf(clipboard_.GetText())));
    if (!choice) return;
    FixedStringPaste(*memo, BoxStartCol, BoxStartLine, choice->piece, choice->count);
}

void TEditorModel::StringExchangeClick() {
    SetStatus(1, "");
    const std::string message =
        StringExchange(PageControl1.ActiveSelection(), Settings.Delmiter, Settings.Endstring, Work, clipboard_,
                       [this](const ExchangeChoice& shown) { return ui_.AskStringExchange(shown); });
    if (!message.empty()) SetStatus(1, message);
}

void TEditorModel::RelExecMenuClick() {
    SetStatus(1, "");
    const std::string message = RelatedExecution(PageControl1, Settings.ExecFileDir, ui_, platform::CurrentShell());
    if (!message.empty()) SetStatus(1, message);
}

// ---- clipboard commands on the active document

void TEditorModel::CopyMenuClick() {
    const platform::TextSelection* memo = PageControl1.ActiveSelection();
    if (memo != nullptr && memo->SelLength() >= 1) memo->CopyToClipboard(clipboard_);
}

void TEditorModel::CutMenuClick() {
    SetStatus(1, "");
    platform::TextSelection* memo = PageControl1.ActiveSelection();
    if (memo == nullptr || memo->SelLength() < 1) return;
    memo->CutToClipboard(clipboard_);
    memo->Model().SetModified(true);
}

void TEditorModel::PasteMenuClick() {
    SetStatus(1, "");
    platform::TextSelection* memo = PageControl1.ActiveSelection();
    if (memo == nullptr) return;
    memo->PasteFromClipboard(clipboard_);
    memo->Model().SetModified(true);  // also when the clipboard held no text
}

void TEditorModel::AllSelectMenuClick() {
    SetStatus(1, "");
    if (platform::TextSelection* memo = PageControl1.ActiveSelection()) memo->SelectAll();
}

void TEditorModel::CreatNewFileClick() {
    SetStatus(1, "");
    CreatNewFileChecked = !CreatNewFileChecked;
    Settings.ExecStartMode = CreatNewFileChecked;
}

// ---- enabling rules, applied as each menu opens

std::vector<MenuItemState> TEditorModel::FileMenuClick() {
    SetStatus(1, "");
    const bool tabs = PageControl1.Count() > 0;
    CreatNewFileChecked = Settings.ExecStartMode;
    return {
        {"NewMenu", true},            // 新規
        {"FileOpenMenu", true},       // 開く
        {"FileSaveMenu", tabs},       // 保存
        {"RenameSaveMenu", tabs},     // 名前を付けて保存
        {"AllFileSaveMenu", tabs},    // 全てのファイルを保存
        {"CloseFileMenu", tabs},      // 閉じる
        {"FileAllClearMenu", tabs},   // 全て閉じる
    };
}

std::vector<MenuItemState> TEditorModel::EditMenuClick() {
    SetStatus(1, "");
    const bool tabs = PageControl1.Count() > 0;
    if (!tabs) SetStatus(1, msg::kNoFile);
    const shared::TDocumentTab* tab = PageControl1.Active();
    const platform::TextModel* memo = tab != nullptr ? tab->Memo() : nullptr;
    const bool selection = memo != nullptr && tab->Selection()->SelLength() >= 1;
    const bool named = tab != nullptr && !tab->Path().empty();
    const bool lines = memo != nullptr && memo->Count() >= 1;
    const bool clipboard_text = tabs && !clipboard_.GetText().empty();
    const bool active = tab != nullptr;
    return {
        {"CopyMenu", selection},            // コピー
        {"AddStringMenu", selection},       // 検索BOXへ追加
        {"FileNameCopyMenu", named},        // ファイル名コピー
        {"FilePathCopy", active},           // FilePathコピー
        {"CutMenu", selection},             // 切り取り
        {"PasteMenu", clipboard_text},      // 貼り付け
        {"AllSelectMenu", lines},           // 全て選択
        {"SquareCopy", selection},          // 枠　コピー
        {"SquareCut", selection},           // 枠　切り取り
        {"SquarePaste", clipboard_text},    // 枠　貼り付け
        {"SquareString", active},           // 枠　文字貼り付け
        {"StringExchange", active},         // 文字列交換コピー
    };
}

std::vector<MenuItemState> TEditorModel::SearchMenuClick() {
    SetStatus(1, "");
    const bool tabs = PageControl1.Count() > 0;
    return {
        {"SearchStrMenu", tabs},  // 検索
        {"ChangeStrMenu", tabs},  // 置換
    };
}

std::vector<MenuItemState> TEditorModel::N5Click() {
    SetStatus(1, "");
    const bool tabs = PageControl1.Count() > 0;
    return {
        {"DisplayString", tabs},     // 文字
        {"DisplayPanel", tabs},      // パネル
        {"DisplayAllString", tabs},  // 全ての文字
        {"DisplayAllPanel", tabs},   // 全てのパネル
    };
}

}  // namespace editor
