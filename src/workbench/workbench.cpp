/*
 * Turns the window's commands into changes of the panes, tabs, settings and script engine, and
 * reports back through ui_. FormCreate loads the settings before FormShow resets the engine and
 * picks the script folder; FormClose stores the settings again. A command that needs a dialog asks
 * ui_ for it, stops quietly on a cancel, and leaves its outcome in the status text or an error
 * box. Engine.Run.Running is the shared guard: while it is nonzero, a further run is refused and a
 * close is postponed until RunCmdClick gets control back from the engine.
 */
#include "workbench/workbench.h"

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "engine/script_files.h"
#include "platform/cp932.h"
#include "platform/paths.h"
#include "platform/shell.h"
#include "shared/launchers.h"
#include "shared/memo_helpers.h"
#include "shared/replace.h"
#include "workbench/messages.h"

namespace workbench {

namespace {

// The extension test of the script commands: a native file name ending in ".txt", in any case.
bool IsTxt(std::string_view native) {
    const std::string name = platform::NativeFileName(native);
    // The last dot counts, so "a.b.TXT" gives ".txt" and passes, while "notes" has no dot, gives
    // an empty extension and fails.
    const size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    for (char& c : ext) {
        // Folds the ASCII letters by hand, so the result does not depend on the locale.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return ext == ".txt";
}

// A text field of a dialog as a 32-bit integer: an optional sign and decimal digits, nothing else.
bool ToInt32(std::string_view text, int32_t& value) {
    // One sign at most: from_chars takes a '-' itself, so only a '+' is taken off, and then no
    // second sign may follow it.
    if (!text.empty() && text.front() == '+') {
        // Needed because from_chars does not accept a leading '+'. "+5" becomes "5" and converts;
        // "+-5" is refused here, since from_chars would otherwise read the rest as -5.
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return false;
    }
    if (text.empty()) return false;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: the error code catches "abc" and the overflowing "2147483648", the
    // end pointer catches "12a", where from_chars stops after 12 without an error.
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// "(line,column)" in plain decimal.
std::string CaretText(int32_t line, int32_t column) {
    return "(" + std::to_string(line) + "," + std::to_string(column) + ")";
}

}  // namespace

// Runs the checks in a fixed order and reports the first that fails, so one message appears at a
// time. With the watch on, a failure keeps the dialog open; with it off, the same message comes
// with closes set to true.
DebugCheckResult DebugOkCheck(DebugOptions& o) {
    // With the watch off the dialog closes whatever the checks below find.
    const bool closes_anyway = !o.watch;
    auto fail = [&](const char* message) { return DebugCheckResult{closes_anyway, message}; };
    if (o.kind < 0) return fail("Variable Type ?");
    if (o.name.empty()) return fail("Variable Name ?");
    if (o.index.empty()) return fail("Variable Array Number ?");
    int32_t value = 0;
    if (!ToInt32(o.index, value)) return fail("Array Number Error");
    // Stored before the sign is tested: "-1" leaves -1 here along with its message, whereas text
    // that does not convert leaves the earlier number in place.
    o.array_index = value;
    if (value < 0) return fail("Array Value Error");
    return DebugCheckResult{true, {}};
}

// Members are initialised in the order of their declaration, so Engine receives this host before
// ui_ and clipboard_ are bound. The engine's constructor may keep the reference but must not call
// host methods that use those two.
TWorkbench::TWorkbench(WorkbenchUi& ui, platform::Clipboard& clipboard, std::string program_folder)
    : ProgramFolder(std::move(program_folder)), Engine(*this), ui_(ui), clipboard_(clipboard) {}

// ---------------------------------------------------------------------------------------------
// Start and end

void TWorkbench::FormCreate(platform::RegistryStore& registry) {
    Settings.Load(registry);
    Engine.Run.RunState = 0;
    Engine.Panes.SearchText.clear();
    // -1 means that no search area is chosen yet; FindNext ignores such a target.
    Engine.Panes.SearchTarget = -1;
    SearchNextLine = 0;
    Engine.Settings.WatchOn = 0;
    Engine.Settings.WatchKind = 0;
    Engine.Settings.WatchName.clear();
    Engine.Settings.WatchIndex = 0;
    Engine.Settings.ShowLineStack = Engine.Settings.ShowNumStack = Engine.Settings.ShowStringStack = 0;
}

// Puts engine and window into their starting state. It relies on FormCreate having loaded the
// settings, because the quick-script hints announced below come from them.
void TWorkbench::FormShow() {
    Engine.Run.Script = std::make_shared<const engine::ScriptText>();
    OutputPane.Clear();
    OutputPane.SetModified(false);
    Engine.Panes.SourceCursor = engine::TTextPos{0, 1};
    Engine.Panes.OutputCursor = engine::TTextPos{0, 1};
    // The Script folder beside the program. An installed program's folder is not the user's to write
    // (nor a Script folder that someone else made there), and then the user's data folder holds the
    // Script folder instead.
    const auto make_folder = [](const std::string& path) {
        if (platform::DirectoryExists(path)) return true;
        std::error_code ec;
        // The error_code overload reports a failure without throwing. The code itself is not
        // looked at: the second DirectoryExists decides, so a folder that appeared in the meantime
        // counts as success.
        std::filesystem::create_directories(platform::ToNativePath(path), ec);
        return platform::DirectoryExists(path);
    };
    Engine.Ctx.RootPath = ProgramFolder + "\\Script";
    // The order matters: when the program folder is not writable, make_folder is not tried, and a
    // Script folder already standing there is passed over as well.
    if (!platform::FolderWritable(ProgramFolder) || !make_folder(Engine.Ctx.RootPath)) {
        Engine.Ctx.RootPath = platform::cp932::FromUtf8(platform::UserDataFolder() + "/Corvane/Quendrix/Script");
        if (!make_folder(Engine.Ctx.RootPath)) {
            SetStatus(msg::kScriptFolderError);
            // Last resort when neither place can hold a Script folder: the root path still names a
            // folder, and the status text tells the user.
            Engine.Ctx.RootPath = ProgramFolder;
        }
    }
    Engine.Ctx.RefPath.clear();
    Engine.Ctx.ScriptFile.clear();
    Engine.Ctx.ScriptNative.clear();
    for (int i = 0; i < 10; ++i) ui_.QuickHintChanged(i);
    Engine.Settings.StepMode = 0;
    Engine.Run.StepRequest = 0;
    Engine.Run.Running = 0;
    // The flags are set before the two notifications below, since a window that answers them by
    // asking CentreView or ExecMenuEnabled must get the new state.
    greeting_ = true;
    tabs_shown_ = false;
    exec_enabled_ = false;
    ui_.ExecMenuChanged();
    ui_.CentreChanged();
}

void TWorkbench::Timer1Timer() {
    // The greeting ends once; a further tick finds the flag down and does not redraw the centre.
    if (!greeting_) return;
    greeting_ = false;
    ui_.CentreChanged();
}

Centre TWorkbench::CentreView() const {
    // The greeting outranks the tabs. A script command during the greeting sets tabs_shown_, but
    // the tabs come into view when Timer1Timer ends the greeting.
    if (greeting_) return Centre::Greeting;
    return tabs_shown_ ? Centre::Tabs : Centre::StartPage;
}

void TWorkbench::ShowTabs() {
    if (tabs_shown_) return;
    tabs_shown_ = true;
    ui_.CentreChanged();
}

// Answers whether the window may close at this moment. During a run the answer is false, and
// close_after_run_ leaves the request for RunCmdClick to carry out.
bool TWorkbench::CloseQuery() {
    if (Engine.Run.Running != 0) {
        // The engine must not be freed under its own loop: abort the run and close once it returns.
        Engine.Run.RunState = engine::kAborted;
        close_after_run_ = true;
        return false;
    }
    for (int i = 0; i < PageControl1.Count(); ++i) {
        // The first modified tab settles the matter: the user's answer is returned at once and
        // stands for the remaining tabs too.
        if (ScriptTabModified(i)) return ui_.AskYesNo(shared::kCloseQuestion);
    }
    return true;
}

void TWorkbench::FormClose(platform::RegistryStore& registry) { Settings.Save(registry); }

std::string TWorkbench::ExecScript() { return Settings.ExecScript; }  // the engine takes the system's name

bool TWorkbench::ShowLoadDialog(std::string_view initial_dir, int filter_index, std::string& path) {
    return ui_.ChooseLoadFile(initial_dir, filter_index, path);  // the engine takes the system's name
}

bool TWorkbench::ShowSaveDialog(std::string_view initial_dir, std::string& path) {
    return ui_.ChooseSaveFile(initial_dir, path);
}

void TWorkbench::SetStatus(std::string_view text) {
    // The text is stored before the notification, so the window can fetch it through Status.
    status_.assign(text);
    ui_.StatusChanged();
}

// ---------------------------------------------------------------------------------------------
// Source and result

bool TWorkbench::WriteMemo(const std::string& path, const platform::TextModel& memo, std::string* error) {
    return shared::SaveMemoLines(path, memo, error);
}

void TWorkbench::LoadClick() {
    const auto choice = ui_.ChooseSourceFile(Settings.Source, Settings.SourceType);
    if (!choice) return;
    // The file is read before anything changes, so a file that cannot be read leaves the pane and
    // the dialog's settings as they were.
    platform::ByteBuffer bytes;
    std::string error;
    if (!platform::ReadNativeFile(choice->path, bytes, &error)) {
        ui_.ErrorBox(error);
        return;
    }
    Settings.Source = platform::NativeFolder(choice->path);
    Settings.SourceType = choice->filter_index;
    SourcePane.LoadText(std::move(bytes));
}

void TWorkbench::SaveClick() {
    const auto path = ui_.ChooseResultFile(Settings.Output);
    if (!path) return;
    // The folder is remembered before the write, so the next dialog opens there even if this write
    // fails.
    Settings.Output = platform::NativeFolder(*path);
    std::string error;
    if (!WriteMemo(*path, OutputPane, &error)) ui_.ErrorBox(error);
}

// ---------------------------------------------------------------------------------------------
// Script tabs

bool TWorkbench::ScriptTabModified(int tab) {
    const platform::TextModel* memo = PageControl1.Tab(tab).Memo();
    // A tab without a memo counts as unmodified and so never raises the close question.
    return memo != nullptr && memo->Modified();
}

// Makes a chosen file the start script and enables the Execute menu. A file that is already open
// keeps its tab as it is, unsaved edits included, and needs the user's consent; another file gets
// a tab first.
void TWorkbench::ScriptLoadClick() {
    SetStatus("");
    ShowTabs();
    const auto path = ui_.ChooseStartScript(platform::NativeFolder(Settings.ExecScript));
    if (!path) return;
    if (shared::IsFileOpen(PageControl1, *path)) {
        if (!ui_.AskLoadConform()) return;
    } else if (!OpenScriptTab(*path)) {
        // A script that cannot be read is not made the start script: the error box has said why.
        return;
    }
    Settings.ExecScript = *path;
    // The first accepted start script enables the menu for good, so the window is notified once
    // and not at each later choice.
    if (!exec_enabled_) {
        exec_enabled_ = true;
        ui_.ExecMenuChanged();
    }
    SetStatus(std::string(msg::kLoadPrefix) + platform::ShownPath(*path));
}

// Opens a tab and makes it active. A ".txt" file gets a memo with its text; another file gets a
// tab with caption and path but no memo, and its content is not read.
bool TWorkbench::OpenScriptTab(const std::string& path) {
    if (!platform::NativeFileExists(path)) return true;
    const bool with_memo = IsTxt(path);
    platform::ByteBuffer bytes;
    std::string error;
    if (with_memo && !platform::ReadNativeFile(path, bytes, &error)) {
        // No tab for a file that cannot be read: an empty tab saved later would overwrite it.
        ui_.ErrorBox(error);
        return false;
    }
    shared::TDocumentTab& tab =
        PageControl1.Add(platform::ShownPath(platform::NativeFileName(path)), path, with_memo);
    if (platform::TextModel* memo = tab.Memo()) {
        memo->LoadText(std::move(bytes));
        // Clearing the flag after the load makes the tab start as unmodified, so that CloseQuery
        // asks about the user's own edits and not about the loading.
        memo->SetModified(false);
    }
    PageControl1.SetActive(PageControl1.IndexOf(&tab));
    return true;
}

void TWorkbench::ScriptNewClick() {
    SetStatus("");
    ShowTabs();
    // The empty path marks the tab as never saved. ScriptSaveClick and ScriptAllSaveClick refuse
    // such a tab; ScriptRenameClick is the command that gives it a file.
    PageControl1.Add(std::string(msg::kNew), std::string(), true);
}

void TWorkbench::ScriptOpenClick() {
    SetStatus("");
    ShowTabs();
    const auto files = ui_.ChooseScripts(Settings.ScriptDir);
    if (!files || files->empty()) return;
    Settings.ScriptDir = platform::NativeFolder(files->front());
    // Files are handled one by one, and a failed read does not stop the others. A file without the
    // ".txt" extension is skipped without a message, and of several already open files the last
    // one stays in the status.
    for (const std::string& file : *files) {
        if (shared::IsFileOpen(PageControl1, file)) {
            SetStatus(platform::ShownPath(file) + std::string(msg::kAlreadyOpen));
        } else if (IsTxt(file)) {
            OpenScriptTab(file);
        }
    }
}

void TWorkbench::FailDialogThenStatus(std::string_view message) {
    // The status changes after ErrorBox has returned, so the earlier status text stands while the
    // box is open.
    ui_.ErrorBox(message);
    SetStatus(message);
}

void TWorkbench::ScriptSaveClick(void* /*sender*/) {
    SetStatus("");
    shared::TDocumentTab* tab = PageControl1.Active();
    if (tab == nullptr) {
        FailDialogThenStatus(msg::kCannotSave);
        return;
    }
    if (tab->Path().empty()) {
        // Here the status is set before the box, the reverse of FailDialogThenStatus, so both
        // texts are visible together.
        SetStatus(msg::kNewFileCannotSave);
        ui_.ErrorBox(msg::kNewFileCannotSave);
        return;
    }
    platform::TextModel* memo = tab->Memo();
    if (memo == nullptr || !WriteMemo(tab->Path(), *memo)) {
        FailDialogThenStatus(msg::kCannotSave);
        return;
    }
    SetStatus(msg::kSaved);
    // Reached after a successful write alone; a failed one leaves the tab modified, and closing
    // the window still asks about it.
    memo->SetModified(false);
}

// Saves the active tab under a chosen name and binds the tab to it. The checks run from cheap to
// final: a file name, the ".txt" extension, consent to overwrite, then the write. The file under
// the former name is not touched.
void TWorkbench::ScriptRenameClick() {
    SetStatus("");
    shared::TDocumentTab* tab = PageControl1.Active();
    if (tab == nullptr) {
        FailDialogThenStatus(msg::kCannotSave);
        return;
    }
    const int index = PageControl1.ActiveIndex();
    const auto path = ui_.ChooseScriptName(Settings.ScriptDir, "Rename.txt");
    if (!path) return;
    // Kept even when the name is refused below, so the next script dialog starts in the folder the
    // user went to.
    Settings.ScriptDir = platform::NativeFolder(*path);
    if (platform::NativeFileName(*path).empty()) {
        FailDialogThenStatus(msg::kNoFileName);
        return;
    }
    if (!IsTxt(*path)) {
        FailDialogThenStatus(msg::kBadExtension);
        return;
    }
    if (platform::NativePathExists(*path) && !ui_.AskYesNo(msg::kOverwrite)) {
        SetStatus(msg::kSaveCancelled);
        return;
    }
    platform::TextModel* memo = tab->Memo();
    if (memo == nullptr || !WriteMemo(*path, *memo)) {
        FailDialogThenStatus(msg::kSaveFailed);
        return;
    }
    // Flag, caption and path change together after the write has succeeded. On a failure the tab
    // stays bound to its former file and keeps its modified state.
    memo->SetModified(false);
    PageControl1.SetCaption(index, platform::ShownPath(platform::NativeFileName(*path)));
    tab->SetPath(*path);
    SetStatus(msg::kSaved);
}

// Writes the tabs from left to right, unmodified ones included, and stops at the first that fails.
// With three tabs of which the second is new, the first is saved, the second raises the message
// and the third is not written.
void TWorkbench::ScriptAllSaveClick(void* /*sender*/) {
    SetStatus("");
    for (int i = 0; i < PageControl1.Count(); ++i) {
        shared::TDocumentTab& tab = PageControl1.Tab(i);
        platform::TextModel* memo = tab.Memo();
        // A tab without memo (a start script that is not a text file) has nothing to save.
        if (memo == nullptr) continue;
        if (tab.Path().empty()) {
            FailDialogThenStatus(msg::kNewFileInAll);
            return;
        }
        if (!WriteMemo(tab.Path(), *memo)) {
            FailDialogThenStatus(platform::ShownPath(tab.Path()) + std::string(msg::kCannotSaveAfterPath));
            return;
        }
        memo->SetModified(false);
    }
    SetStatus(msg::kSaved);
}

void TWorkbench::ScriptCloseClick() {
    SetStatus("");
    if (PageControl1.Count() == 0) {
        SetStatus(msg::kNoFileOpen);
        return;
    }
    shared::CloseActiveTab(PageControl1, [this](std::string_view q) { return ui_.AskYesNo(q); });
}

void TWorkbench::ScriptAllCloseClick() {
    SetStatus("");
    if (PageControl1.Count() == 0) {
        SetStatus(msg::kNoFileOpen);
        return;
    }
    // Runs from the last tab to the first, so removing a tab does not shift the indexes still to
    // be visited. Each tab is made active first because CloseActiveTab works on the active one.
    for (int i = PageControl1.Count() - 1; i >= 0; --i) {
        PageControl1.SetActive(i);
        shared::CloseActiveTab(PageControl1, [this](std::string_view q) { return ui_.AskYesNo(q); });
    }
}

// ---------------------------------------------------------------------------------------------
// Run and debug

void TWorkbench::RunCmdClick() {
    // The run processes window messages, so a second request can arrive while it is under way.
    if (Engine.Run.Running != 0) return;
    // Returns when the run has ended. The menu is refreshed afterwards, since the state of its run
    // item depends on Running.
    Engine.RunCmdClick(this);
    ui_.ExecMenuChanged();
    if (close_after_run_) {
        // Lowered before the window closes, so the request is used up and cannot close the window
        // after some later run.
        close_after_run_ = false;
        ui_.CloseWindow();
    }
}

void TWorkbench::StepOFFMenuClick() {
    Engine.Settings.StepMode = 0;
    Engine.Run.StepRequest = 1;
}

void TWorkbench::FormKeyUp(int key) {
    // Key 120 is F9, which ExecMenuKey handles too. If the menu has already taken the key,
    // StepMode is 0 and nothing happens here; this path also works while the Execute menu is still
    // disabled, as during a run from the quick-script bar.
    if (key == 120 && Engine.Settings.StepMode == 1 && Engine.Run.StepRequest == 0) {
        Engine.Settings.StepMode = 0;
        Engine.Run.StepRequest = 1;
    }
}

// Computes the states afresh from the engine at each call. The names are also the keys by which
// ExecMenuKey finds an item, so a renamed item must be changed in both tables.
std::vector<MenuItemState> TWorkbench::ExecMenuClick() const {
    return {
        {"RunCmd", Engine.Run.Running == 0},       // no second run inside a run
        {"BreakCmd", true},                     // always
        {"StepONMenu", Engine.Settings.StepMode == 0},   // only while stepping is off
        {"StepOFFMenu", Engine.Settings.StepMode != 0},  // only while stepping is on
        {"DebugMenu", true},                    // always
    };
}

bool TWorkbench::ExecMenuKey(int key) {
    struct KeyRow {
        int key;
        std::string_view item;
        void (TWorkbench::*run)();
    };
    static constexpr KeyRow kKeys[] = {
        {121, "RunCmd", &TWorkbench::RunCmdClick},         // F10
        {123, "BreakCmd", &TWorkbench::BreakCmdClick},     // F12
        {118, "StepONMenu", &TWorkbench::StepONMenuClick},  // F7
        {120, "StepOFFMenu", &TWorkbench::StepOFFMenuClick},  // F9
        {122, "DebugMenu", &TWorkbench::DebugMenuClick},   // F11
    };
    // Before a start script has been accepted no key acts, not even the items that are listed as
    // always enabled.
    if (!exec_enabled_) return false;
    for (const KeyRow& row : kKeys) {
        if (row.key != key) continue;
        // F7 shows the path: key 118 finds "StepONMenu", which is enabled while StepMode is 0, so
        // the handler sets it to 1. A second F7 finds the item disabled and the result is false.
        for (const MenuItemState& state : ExecMenuClick()) {
            if (state.name == row.item && state.enabled) {
                (this->*row.run)();
                return true;
            }
        }
        return false;
    }
    return false;
}

void TWorkbench::DebugMenuClick() {
    // The dialog edits Debug in place and returns no result, so the copying below happens however
    // it was closed.
    ui_.ShowDebugForm(Debug);
    Engine.Settings.WatchOn = Debug.watch ? 1 : 0;
    Engine.Settings.WatchKind = Debug.kind;
    Engine.Settings.WatchName = Debug.name;
    // Takes the number converted by DebugOkCheck, not the text of the index field.
    Engine.Settings.WatchIndex = Debug.array_index;
    Engine.Settings.ShowLineStack = Debug.line_stack ? 1 : 0;
    Engine.Settings.ShowNumStack = Debug.num_stack ? 1 : 0;
    Engine.Settings.ShowStringStack = Debug.string_stack ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Quick-script bar

void TWorkbench::ToolButtonMouseUp(int button, bool left_button) {
    if (button < 0 || button > 9) return;
    const auto i = static_cast<size_t>(button);
    // A left click starts a run and is refused during one; a right click only edits the button's
    // binding and stays available.
    if (left_button && Engine.Run.Running != 0) return;
    SetStatus("");
    if (!left_button) {
        std::string hint = Settings.Hint[i];
        std::string file = Settings.Quick[i];
        ui_.EditQuickScript(hint, file);
        Settings.Hint[i] = hint;
        Settings.Quick[i] = file;
        ui_.QuickHintChanged(button);
        return;
    }
    const std::string file = Settings.Quick[i];
    if (!platform::NativeFileExists(file)) {
        SetStatus(msg::kQuickMissing);
        return;
    }
    try {
        // Loaded before the settings and the engine's script names are changed, so a script that
        // fails to load does not become the start script.
        Engine.LoadScript(file);
    } catch (const engine::ScriptFileError& e) {
        ui_.ErrorBox(e.Message);
        return;
    }
    Settings.ExecScript = file;
    // The same file in two forms: the native path for opening it and handing it to launchers, the
    // display form for the engine's script name.
    Engine.Ctx.ScriptNative = file;
    Engine.Ctx.ScriptFile = platform::DisplayPath(file);
    SetStatus(std::string(msg::kQuickLoaded) + platform::ShownPath(file));
    RunCmdClick();
}

// ---------------------------------------------------------------------------------------------
// Find next and replace

std::optional<std::string> TWorkbench::DialogPreset(const std::string& no_tab) const {
    const shared::TDocumentTab* tab = PageControl1.ActiveIndex() < 0 ? nullptr : &PageControl1.Tab(PageControl1.ActiveIndex());
    if (tab == nullptr) return no_tab;
    const platform::TextSelection* selection = tab->Selection();
    if (selection != nullptr && selection->SelLength() > 0) return selection->SelText();
    return std::nullopt;
}

void TWorkbench::PopSrchClick() {
    const std::optional<std::string> preset = DialogPreset(Engine.Panes.SearchText);
    // The pointer refers to the local preset and is valid for the length of this call; null tells
    // the dialog to keep its own text.
    const auto choice = ui_.AskSearch(preset ? &*preset : nullptr, Engine.Panes.SearchTarget);
    if (!choice) return;
    Engine.Panes.SearchText = choice->text;
    Engine.Panes.SearchTarget = choice->target;
}

void TWorkbench::FindNext(int target, std::string_view text) {
    // The order must match the target numbers of SearchChoice: 0 Source, 1 Output, 2 Script, 3
    // Trace.
    static constexpr Pane kAreas[] = {Pane::Source, Pane::Output, Pane::Script, Pane::Trace};
    if (target < 0 || target > 3) return;
    const Pane pane = kAreas[target];
    platform::TextModel* memo = PaneModel(pane);
    if (memo == nullptr) return;
    // The lines are searched where they are: the model is the search buffer, so a large pane is
    // never copied for one key press.
    const int count = memo->Count();
    // The start line is shared by all panes, so it may lie beyond the end of a shorter one, or
    // just past the last line after a match there; the search then begins at the top.
    if (SearchNextLine >= count) SearchNextLine = 0;
    for (int i = SearchNextLine; i < count; ++i) {
        const std::string_view line = memo->Line(i);
        const size_t p = platform::cp932::FindAtCharacter(line, text, 0);
        if (p == std::string_view::npos) continue;
        // The row's offset plus the position in the line gives the place in the whole text. The
        // selection is as long as the search text in bytes.
        PaneSelection(pane)->Select(memo->RowOffset(i) + static_cast<int64_t>(p), static_cast<int64_t>(text.size()));
        ui_.FocusPane(pane);
        // The next search starts on the following line, so a line yields one match at most. With 8
        // lines and a match on index 6, the next call looks at index 7 alone.
        SearchNextLine = i + 1;
        return;
    }
    SearchNextLine = 0;
}

void TWorkbench::ExchangeClick() {
    SetStatus("");
    const std::optional<std::string> preset = DialogPreset(Engine.Panes.SearchText);
    const auto choice = ui_.AskReplace(preset ? &*preset : nullptr);
    if (!choice) return;
    // Each replace starts without an answer from the one before; the last answer is copied back
    // after ReplaceInTabs.
    ReplaceAnswer = 0;
    ReplaceSearchText = choice->search;
    ReplaceText = choice->replacement;
    if (ReplaceSearchText.empty()) {
        SetStatus(msg::kNoSearchText);
        return;
    }
    // An empty replacement is refused, so this command cannot be used to delete the found text.
    if (ReplaceText.empty()) {
        SetStatus(msg::kNoReplaceText);
        return;
    }
    const shared::ReplaceRequest request{ReplaceSearchText, ReplaceText, choice->distinct == 1};
    int answer = ReplaceAnswer;
    shared::ReplaceInTabs(PageControl1, request, choice->target == 1, answer,
                          [this](const std::string& question) { return ui_.AskCheck(question); });
    ReplaceAnswer = answer;
}

// ---------------------------------------------------------------------------------------------
// Edit menu and pane pop-ups

platform::TextModel* TWorkbench::PaneModel(Pane pane) {
    platform::TextSelection* selection = PaneSelection(pane);
    return selection != nullptr ? &selection->Model() : nullptr;
}

const platform::TextModel* TWorkbench::PaneModel(Pane pane) const {
    // Shares the lookup of the non-const version; the added const in the result keeps callers from
    // changing the model.
    return const_cast<TWorkbench*>(this)->PaneModel(pane);
}

platform::TextSelection* TWorkbench::PaneSelection(Pane pane) {
    switch (pane) {
    case Pane::Source: return &SourceSel;
    case Pane::Output: return &OutputSel;
    case Pane::Trace: return &TraceSel;
    // The one pane that can be missing: without an open tab, or with a tab that has no memo, there
    // is nothing to select in. The callers test for null.
    case Pane::Script: return PageControl1.ActiveSelection();
    case Pane::None: break;
    }
    return nullptr;
}

const platform::TextSelection* TWorkbench::PaneSelection(Pane pane) const {
    return const_cast<TWorkbench*>(this)->PaneSelection(pane);
}

std::vector<MenuItemState> TWorkbench::EditMenuClick(Pane focus) const {
    const platform::TextSelection* memo = PaneSelection(focus);
    const bool selection = memo != nullptr && memo->SelLength() > 0;
    // Source and Trace can be copied from but not edited by the menu, and EditCutClick and
    // EditPasteClick repeat the same test.
    const bool editable = focus == Pane::Output || focus == Pane::Script;
    return {
        {"EditCopy", selection},                                                      // any pane with a selection
        {"EditCut", editable && selection},                                           // Output or a script memo
        {"EditPaste", editable && memo != nullptr && !clipboard_.GetText().empty()},  // the same, with text to paste
        {"EditAll", true},                                                            // always
    };
}

void TWorkbench::EditCopyClick(Pane focus) { PopCopy(focus); }

void TWorkbench::EditCutClick(Pane focus) {
    if (focus == Pane::Output || focus == Pane::Script) PopCut(focus);
}

void TWorkbench::EditPasteClick(Pane focus) {
    if (focus == Pane::Output || focus == Pane::Script) PopPaste(focus);
}

void TWorkbench::EditAllClick(Pane focus) { PopSelectAll(focus); }

void TWorkbench::PopCopy(Pane pane) {
    if (platform::TextSelection* memo = PaneSelection(pane)) memo->CopyToClipboard(clipboard_);
}

void TWorkbench::PopCut(Pane pane) {
    // A cut is an edit of the memo, so it marks a script tab modified like typing does.
    if (platform::TextSelection* memo = PaneSelection(pane)) memo->CutToClipboard(clipboard_);
}

void TWorkbench::PopPaste(Pane pane) {
    if (platform::TextSelection* memo = PaneSelection(pane)) memo->PasteFromClipboard(clipboard_);
}

void TWorkbench::PopSelectAll(Pane pane) {
    if (platform::TextSelection* memo = PaneSelection(pane)) memo->SelectAll();
}

void TWorkbench::MemoMouseUp(Pane pane) {
    const platform::TextSelection* memo = PaneSelection(pane);
    if (memo == nullptr) return;
    // With the caret at Y 3 and X 0, Source shows "(3,1)" and a script memo "(3,0)".
    const shared::TPoint p = shared::GetMemoCursorPos(*memo);
    // Source and Output show the column as the script language counts it, a script memo from 0.
    SetStatus(CaretText(p.Y, pane == Pane::Script ? p.X : p.X + 1));
}

// ---------------------------------------------------------------------------------------------
// Launchers and utilities

void TWorkbench::ScrivantMenuClick() {
    // Removes the old message first, so it does not linger while the program is being started.
    SetStatus("");
    SetStatus(shared::StartSibling("Scrivant", Engine.Ctx.ScriptNative, ProgramFolder));
}

void TWorkbench::PopScrivantClick() {
    SetStatus("");
    const shared::TDocumentTab* tab = PageControl1.Active();
    SetStatus(shared::StartScrivantWithTab(tab != nullptr, tab != nullptr ? tab->Path() : std::string(), ProgramFolder));
}

void TWorkbench::HelpTopicsClick() { SetStatus(shared::OpenHelpTopics("Quendrix.chm", ProgramFolder)); }

void TWorkbench::HomePageClick() { SetStatus(shared::OpenHomePage()); }

void TWorkbench::Reference1Click() {
    // A sentence of the script language, so the folder is written as scripts write paths.
    if (ui_.ShowReferenceForm(ReferencePath)) clipboard_.SetText("Path \"" + platform::DisplayPath(ReferencePath) + "\"");
}

void TWorkbench::ToolButton1Click() {
    // The dialog works on a copy, so a cancel leaves the stored program as it was. Both other
    // results store the copy; a start follows for kUtilityRun with a nonempty path.
    std::string exe = Settings.UtilFile;
    const int result = ui_.ShowUtilityForm(exe);
    if (result == kUtilityCancel) return;
    Settings.UtilFile = exe;
    if (result != kUtilityRun || exe.empty()) return;
    if (!platform::CurrentShell().StartProgram(exe, {})) SetStatus(shared::StartFailedMessage(platform::ShownPath(exe)));
}

}  // namespace workbench
