/*
 * Runs the editor's start and close, its document commands, search and replace, and the tab row.
 * Commands work on the active tab of PageControl1, ask the user through ui_, and report in status
 * panel 1, which many of them clear first so that no earlier message lingers. Opening and saving
 * go through OpenDocument and SaveActiveDocument, which keep the modified flag that CloseQuery
 * tests. A search fills WMemo and FindList in step, and a double-click uses the row number to get
 * from one to the other.
 */
#include "editor/editor_model.h"

#include "editor/document_files.h"
#include "editor/search.h"
#include "platform/paths.h"
#include "shared/replace.h"

namespace editor {

TEditorModel::TEditorModel(EditorUi& ui, platform::Clipboard& clipboard, platform::RegistryStore& registry)
    : ui_(ui), clipboard_(clipboard), registry_(registry) {
    Settings.Load(registry_);
}

// Any panel number other than 0 lands in panel 1. The text is stored before the UI is told,
// because the UI receives just the index.
void TEditorModel::SetStatus(int panel, std::string_view text) {
    const int i = panel == 0 ? 0 : 1;
    status_[i].assign(text);
    ui_.StatusChanged(i);
}

void TEditorModel::SetResultPane(bool shown) {
    result_pane_ = shown;
    ui_.ResultPaneShown(shown);
}

// No active memo and an empty selection both give nullopt, so a string returned here stands for at
// least one selected byte.
std::optional<std::string> TEditorModel::ActiveSelection() {
    const platform::TextSelection* memo = PageControl1.ActiveSelection();
    if (memo == nullptr || memo->SelLength() < 1) return std::nullopt;
    return memo->SelText();
}

// ---- start and end

void TEditorModel::FormShow(const std::vector<std::string>& args) {
    SetResultPane(false);
    Drag = shared::TTabDrag{};
    BoxStartCol = 0;
    BoxStartLine = 0;
    WMemo.Clear();
    if (!args.empty()) {
        // Counts the arguments given, including those that OpenDocument then skips.
        SetStatus(0, std::to_string(args.size()));
        for (const std::string& arg : args) OpenDocument(arg);
    }
    if (Settings.ExecStartMode) NewDocument(std::string(msg::kNew));
}

// Asks at most once: the first modified tab raises the question, and its answer decides for the
// whole window. With three modified tabs the user still sees one question.
bool TEditorModel::CloseQuery() {
    for (int i = 0; i < PageControl1.Count(); ++i) {
        const platform::TextModel* memo = PageControl1.Tab(i).Memo();
        if (memo != nullptr && memo->Modified()) return ui_.AskYesNo(shared::kCloseQuestion);
    }
    return true;
}

// Folders and modes that the commands changed in Settings reach the registry here.
void TEditorModel::FormClose() { Settings.Save(registry_); }

// ---- documents

void TEditorModel::NewDocument(std::string caption) { PageControl1.Add(std::move(caption), std::string()); }

void TEditorModel::OpenDocument(const std::string& path) {
    // A path that is no regular file is skipped without a message or a tab.
    if (!RegularFileExists(path)) return;
    // Read first, so a file that cannot be read leaves no half-built tab behind.
    ReadResult file = ReadFileBytes(path);
    if (!file.error.empty()) {
        ui_.ErrorBox(file.error);
        return;
    }
    // The caption gets the displayable form of the name, while the tab keeps the native path,
    // whose exact bytes are needed to save the file again.
    shared::TDocumentTab& tab = PageControl1.Add(platform::ShownPath(platform::NativeFileName(path)), path);
    tab.Memo()->LoadText(std::move(file.bytes));  // the file's buffer becomes the document's storage
    // A document just read equals its file, so CloseQuery must not ask about it.
    tab.Memo()->SetModified(false);
    PageControl1.SetActive(PageControl1.IndexOf(&tab));
}

// Returns 0 when the file was written or there is no memo to write, 1 when the document has no
// path yet, 2 when nothing exists at its path any more, and -1 when writing failed and the error
// box was shown. A vanished file is not created again, and the modified flag is cleared only after
// a successful write.
int TEditorModel::SaveActiveDocument() {
    shared::TDocumentTab* tab = PageControl1.Active();
    if (tab == nullptr || tab->Memo() == nullptr) return 0;
    if (tab->Path().empty()) return 1;
    if (!FileExists(tab->Path())) return 2;
    const std::string error = WriteMemoLines(*tab->Memo(), tab->Path());
    if (!error.empty()) {
        ui_.ErrorBox(error);
        return -1;
    }
    tab->Memo()->SetModified(false);
    return 0;
}

void TEditorModel::ReportSave(int result) {
    switch (result) {
        case 0: SetStatus(1, msg::kSaved); break;
        case 1: SetStatus(1, msg::kNewFile); break;
        case 2: SetStatus(1, msg::kFileMissing); break;
        default: break;  // the error box has said it
    }
}

void TEditorModel::NewMenuClick() {
    SetStatus(1, "");
    NewDocument(std::string(msg::kNew));
}

void TEditorModel::FileOpenMenuClick() {
    SetStatus(1, "");
    const auto files = ui_.OpenFiles(Settings.OpenFileDir);
    if (!files || files->empty()) return;
    // The first file's folder is remembered even if none of the files ends up being opened.
    Settings.OpenFileDir = ExtractFileDir(files->front());
    for (const std::string& path : *files) {
        // Checked anew for each path, so tabs opened earlier in this loop count too. With several
        // files already open, panel 1 keeps the last one's message.
        if (shared::IsFileOpen(PageControl1, path)) {
            SetStatus(1, platform::ShownPath(path) + std::string(msg::kAlreadyOpen));
        } else {
            OpenDocument(path);
        }
    }
}

void TEditorModel::FileSaveMenuClick() {
    SetStatus(1, "");
    if (PageControl1.Active() == nullptr) {
        SetStatus(1, msg::kNoFile);
        return;
    }
    ReportSave(SaveActiveDocument());
}

void TEditorModel::RenameSaveMenuClick() {
    SetStatus(1, "");
    shared::TDocumentTab* tab = PageControl1.Active();
    if (tab == nullptr) {
        SetStatus(1, msg::kNoFile);
        return;
    }
    const auto choice = ui_.SaveFileAs("NewName");
    if (!choice) return;
    std::string name = choice->name;
    // With filter index 2, "a.log" becomes "a.txt"; index 1 or 14 gives an empty extension and
    // leaves the name alone.
    const std::string_view ext = FilterExtension(choice->filter_index);
    if (!ext.empty()) name = ChangeFileExt(name, ext);
    // The dialog asked nothing about the name it returned; a name changed after it may hit another
    // file, which is replaced only when the user agrees.
    if (name != choice->name && FileExists(name) &&
        !ui_.AskYesNo(platform::ShownPath(name) + std::string(msg::kReplaceExisting))) {
        return;
    }
    const std::string error = WriteMemoLines(*tab->Memo(), name);
    if (!error.empty()) {
        ui_.ErrorBox(error);
        return;
    }
    // Path and caption change only after the write succeeded, so a failed save leaves the tab tied
    // to its former file.
    tab->SetPath(name);
    PageControl1.SetCaption(PageControl1.ActiveIndex(), platform::ShownPath(platform::NativeFileName(name)));
    tab->Memo()->SetModified(false);
    SetStatus(1, msg::kSaved);
}

void TEditorModel::AllFileSaveMenuClick() {
    SetStatus(1, "");
    if (PageControl1.Count() == 0) {
        SetStatus(1, msg::kNoFile);
        return;
    }
    // Writes unmodified documents too, and stops at the first result other than 0. If the second
    // of three tabs has no path, the first is written, the second stays active under its message,
    // and the third is not reached.
    for (int i = 0; i < PageControl1.Count(); ++i) {
        PageControl1.SetActive(i);
        const int result = SaveActiveDocument();
        if (result != 0) {
            ReportSave(result);
            return;
        }
    }
    SetStatus(1, msg::kSaved);
}

bool TEditorModel::CloseActiveTab() {
    return shared::CloseActiveTab(PageControl1, [this](std::string_view q) { return ui_.AskYesNo(q); });
}

void TEditorModel::CloseFileMenuClick() {
    SetStatus(1, "");
    if (PageControl1.Active() == nullptr) {
        SetStatus(1, msg::kNoFile);
        return;
    }
    CloseActiveTab();
    WMemo.Clear();
}

void TEditorModel::FileAllClearMenuClick() {
    SetStatus(1, "");
    if (PageControl1.Count() == 0) {
        SetStatus(1, msg::kNoFile);
        return;
    }
    // Goes from the last tab down, so closing one does not shift the indexes still to be visited.
    for (int i = PageControl1.Count() - 1; i >= 0; --i) {
        PageControl1.SetActive(i);
        CloseActiveTab();
    }
    WMemo.Clear();
}

// The save comes first, so a successful write has cleared the modified flag before the tab is
// closed.
void TEditorModel::N9Click() {
    FileSaveMenuClick();
    CloseFileMenuClick();
}

void TEditorModel::FileNameCopyMenuClick() {
    SetStatus(1, "");
    const shared::TDocumentTab* tab = PageControl1.Active();
    // Copying an empty selection leaves the clipboard as it was.
    if (tab != nullptr && !tab->Path().empty()) clipboard_.SetNativeText(tab->Path());
}

void TEditorModel::FilePathCopyClick() {
    SetStatus(1, "");
    const auto path = ui_.ChoosePathFile(Settings.PathFileDir);
    if (!path) return;
    Settings.PathFileDir = ExtractFileDir(*path);
    if (!path->empty()) clipboard_.SetNativeText(*path);
}

int TEditorModel::DropFiles(const std::vector<std::string>& files, int effect) {
    SetStatus(0, std::to_string(files.size()));
    SetStatus(1, "");
    for (const std::string& path : files) {
        ui_.ProcessMessages();
        OpenDocument(path);
    }
    // The source must never delete the files it dropped here.
    return effect == 2 ? 0 : effect;
}

// ---- search and replace

void TEditorModel::SearchStrMenuClick() {
    // Both lists are emptied together and before the dialog, so cancelling also discards the
    // previous hits.
    WMemo.Clear();
    FindList.Clear();
    const std::optional<std::string> selection = ActiveSelection();
    // The dialog gets a pointer into the local `selection`, or null without one, so it is valid
    // only during this function.
    const auto choice = ui_.AskSearch(selection ? &*selection : nullptr);
    if (!choice) return;
    SearchText = choice->text;
    if (SearchText.empty()) return;
    search_case_blind_ = choice->distinct == 1;
    // Target 1 searches the tabs in order and leaves the last one active; otherwise just the
    // active tab is searched.
    if (choice->target == 1) {
        for (int i = 0; i < PageControl1.Count(); ++i) {
            PageControl1.SetActive(i);
            SearchPage(i);
        }
    } else if (PageControl1.ActiveIndex() >= 0) {
        SearchPage(PageControl1.ActiveIndex());
    }
    SetResultPane(true);
}

void TEditorModel::SearchPage(int tab_index) {
    if (tab_index < 0 || tab_index >= PageControl1.Count()) return;
    const shared::TDocumentTab& tab = PageControl1.Tab(tab_index);
    if (tab.Memo() == nullptr) return;
    // The qualifier is needed: inside the class, the plain name finds this member and hides the
    // free function. The hits carry the tab's id, which still identifies it after indexes have
    // shifted.
    editor::SearchPage(*tab.Memo(), platform::PlainText(tab.Caption()), tab.Id(), SearchText, search_case_blind_, WMemo, FindList);
}

void TEditorModel::WMemoDblClick() {
    const int line = shared::GetMemoSelStartPos(WMemoSel).Y;
    // The row must exist in both lists, since closing a tab clears WMemo but not FindList.
    if (line >= WMemo.Count() || line >= FindList.Count()) return;
    const FindHit hit = FindList.GetItem(line);
    const int index = PageControl1.IndexOfId(hit.Page);
    if (index < 0) return;  // that tab has been closed since the search
    PageControl1.SetActive(index);
    platform::TextSelection* memo = PageControl1.Tab(index).Selection();
    if (memo == nullptr) return;
    memo->Select(shared::MemoTextOffset(memo->Model(), hit.Line, hit.Column), hit.Length);
}

void TEditorModel::AddStringMenuClick() {
    SetStatus(1, "");
    const std::optional<std::string> selection = ActiveSelection();
    if (selection) ui_.AddSearchWord(*selection);
}

void TEditorModel::ChangeStrMenuClick() {
    SetResultPane(false);
    SetStatus(1, "");
    const std::optional<std::string> selection = ActiveSelection();
    const auto choice = ui_.AskReplace(selection ? &*selection : nullptr);
    if (!choice) return;
    // Reset for each run, so an answer from an earlier replace does not carry over.
    ReplaceAnswer = 0;
    SearchText = choice->search;
    ReplaceText = choice->replacement;
    if (SearchText.empty()) {
        SetStatus(1, msg::kNoSearchText);
        return;
    }
    // An empty replacement is refused, so this command cannot be used to delete the text found.
    if (ReplaceText.empty()) {
        SetStatus(1, msg::kNoReplaceText);
        return;
    }
    const shared::ReplaceRequest request{SearchText, ReplaceText, choice->distinct == 1};
    auto ask = [this](const std::string& question) { return ui_.ConfirmReplace(question); };
    int answer = ReplaceAnswer;
    shared::ReplaceInTabs(PageControl1, request, choice->target == 1, answer, ask);
    ReplaceAnswer = answer;
}

// ---- the tab row

bool TEditorModel::TabMouseDown(bool left_button, int x) { return Drag.MouseDown(left_button, x, PageControl1); }

shared::TTabDrag::Cursor TEditorModel::TabMouseUp(bool left_button, int x, int hit_index) {
    auto cursor = shared::TTabDrag::Cursor::Unchanged;
    if (left_button) cursor = Drag.MouseUp(x, hit_index, PageControl1);
    // Read after the drag has been handled, and for any button; without a tab, panel 1 stays as it
    // is.
    if (const shared::TDocumentTab* tab = PageControl1.Active()) SetStatus(1, platform::ShownPath(tab->Path()));
    return cursor;
}

}  // namespace editor
