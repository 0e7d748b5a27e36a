// Quendrix's main window without its widgets: the Source, Output and Trace panes as text models,
// the script tabs, the status text, the centre view's state, the Execute menu, the quick-script
// bindings, find-next, the settings and the script engine that runs inside the window. The Qt window
// (qt/main_form) shows this state and answers the dialogs through WorkbenchUi, so every command runs
// headless as well.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "platform/clipboard.h"
#include "platform/text_model.h"
#include "shared/document_tabs.h"
#include "shared/memo_helpers.h"
#include "workbench/settings.h"

namespace workbench {

// The panes that can hold the keyboard focus, as the Edit menu tells them apart.
enum class Pane { None, Source, Output, Trace, Script };

// What the centre of the window shows: the greeting for its first 3000 ms, then the start page until
// a script command shows the tab control.
enum class Centre { Greeting, StartPage, Tabs };

// One item of a menu as its opening handler leaves it.
struct MenuItemState {
    std::string_view name;  // the item's designer name
    bool enabled;
    bool operator==(const MenuItemState&) const = default;
};

struct SourceChoice {
    std::string path;
    int filter_index = 1;  // from 1: "テキスト" (*.txt), "全てのファイル" (*.*)
};

// The debug dialog's controls.
struct DebugOptions {
    bool line_stack = false;    // LineCheck
    bool string_stack = false;  // StrCheck
    bool num_stack = false;     // NumCheck
    bool watch = false;         // ValCheck
    int kind = -1;              // RadioGroup1: 0 line, 1 number, 2 string, -1 none chosen
    std::string name;           // Edit1
    std::string index = "0";    // Edit2
    int32_t array_index = 0;    // ArrayIndex: Edit2 as last converted by the OK check
};

// The debug dialog's OK check: the message to show (empty when none) and whether the dialog closes.
// With the watch off the dialog closes whatever the checks find.
struct DebugCheckResult {
    bool closes;
    std::string message;
};
DebugCheckResult DebugOkCheck(DebugOptions& options);

struct SearchChoice {
    std::string text;  // Edit1
    int target = -1;   // RadioGroup1: -1 none, 0 Source, 1 Output, 2 Script, 3 Trace
};

struct ReplaceChoice {
    std::string search;
    std::string replacement;
    int target = 0;    // 0 the active tab, 1 every tab
    int distinct = 0;  // 0 case-sensitive, 1 case-blind
};

// The run-a-program dialog's modal results.
enum UtilityResult : int { kUtilityRun = 1, kUtilityCancel = 2, kUtilityKeep = 6 };

// What the controller asks of its window: notes the view follows, and the dialogs.
class WorkbenchUi {
public:
    virtual ~WorkbenchUi() = default;
    virtual void StatusChanged() {}
    virtual void CentreChanged() {}
    virtual void ExecMenuChanged() {}
    virtual void QuickHintChanged(int /*button*/) {}
    // Processes pending window messages (the engine's clock calls this every few milliseconds).
    virtual void ProcessMessages() {}
    // Sleeps until an event may have come (the step wait).
    virtual void WaitForEvent() {}
    // Closes the window now (a close asked for during a run, once the run has returned).
    virtual void CloseWindow() {}
    // The pane's memo takes the keyboard focus and shows its selection.
    virtual void FocusPane(Pane /*pane*/) {}

    // MessageDlg with the confirmation icon and Yes and No; true for Yes.
    virtual bool AskYesNo(std::string_view question) = 0;
    // MessageDlg with the error icon and OK (also the framework's standard error box).
    virtual void ErrorBox(std::string_view message) = 0;

    virtual std::optional<SourceChoice> ChooseSourceFile(const std::string& initial_dir, int filter_index) = 0;
    virtual std::optional<std::string> ChooseResultFile(const std::string& initial_dir) = 0;
    virtual std::optional<std::string> ChooseStartScript(const std::string& initial_dir) = 0;
    virtual std::optional<std::vector<std::string>> ChooseScripts(const std::string& initial_dir) = 0;
    virtual std::optional<std::string> ChooseScriptName(const std::string& initial_dir, std::string_view file_name) = 0;
    // LoadConformForm: true for "Yes".
    virtual bool AskLoadConform() = 0;

    // The engine's dialogs (TEngineHost).
    virtual int AskExecSave(std::string_view tab_label, std::string_view mess_label) = 0;
    virtual bool ShowStep(const engine::TStepView& view) = 0;
    virtual bool AskInput(std::string_view prompt, std::string& text) = 0;
    virtual bool ChooseLoadFile(std::string_view initial_dir, int filter_index, std::string& path) = 0;
    virtual bool ChooseSaveFile(std::string_view initial_dir, std::string& path) = 0;

    // DebugForm shown modally over its kept controls; its OK button runs DebugOkCheck.
    virtual void ShowDebugForm(DebugOptions& options) = 0;
    // SearchForm; `preset`, when given, becomes Edit1's text first. Nothing when cancelled.
    virtual std::optional<SearchChoice> AskSearch(const std::string* preset, int target) = 0;
    // ReplaceForm; `preset`, when given, becomes Edit1's text first. Nothing when cancelled.
    virtual std::optional<ReplaceChoice> AskReplace(const std::string* preset) = 0;
    // CheckForm with the occurrence selected: 1, 5, 8 or 2.
    virtual int AskCheck(const std::string& question) = 0;
    // QuickScriptForm over the two texts, which it may change; closing it in any way keeps them.
    virtual void EditQuickScript(std::string& hint, std::string& file) = 0;
    // ReferenceForm: `folder` is the hidden PathEdit, which a click in the tree sets; true for OK.
    virtual bool ShowReferenceForm(std::string& folder) = 0;
    // UtilityForm over ExePath; returns kUtilityRun, kUtilityKeep or kUtilityCancel.
    virtual int ShowUtilityForm(std::string& exe_path) = 0;
    // The about box.
    virtual void ShowInfo() {}
};

class TWorkbench final : public engine::TEngineHost {
public:
    // program_folder: the folder of the program file without a trailing separator.
    TWorkbench(WorkbenchUi& ui, platform::Clipboard& clipboard, std::string program_folder);

    // ---- start and end
    void FormCreate(platform::RegistryStore& registry);  // loads the settings
    void FormShow();
    void Timer1Timer();  // the greeting's 3000 ms have passed
    // Asked before the window closes. During a run the run is aborted and the close waits for it to
    // return; a modified script tab asks the close question once.
    bool CloseQuery();
    void FormClose(platform::RegistryStore& registry);  // saves the settings

    // ---- source and result
    void LoadClick();
    void SaveClick();

    // ---- script tabs
    void ScriptLoadClick();
    void ScriptNewClick();
    void ScriptOpenClick();
    // False when the file exists but could not be read (the error box has been shown); a missing
    // file is passed over without a word.
    bool OpenScriptTab(const std::string& path);
    void ScriptSaveClick(void* sender = nullptr) override;
    void ScriptRenameClick();
    void ScriptAllSaveClick(void* sender = nullptr) override;
    void ScriptCloseClick();
    void ScriptAllCloseClick();

    // ---- run and debug
    void RunCmdClick();  // ignored while a run is under way
    void BreakCmdClick() { Engine.Run.RunState = engine::kStopped; }
    void StepONMenuClick() { Engine.Settings.StepMode = 1; }
    void StepOFFMenuClick();
    void DebugMenuClick();
    std::vector<MenuItemState> ExecMenuClick() const;
    bool ExecMenuEnabled() const { return exec_enabled_; }
    // An Execute-menu key (F10 121, F12 123, F7 118, F9 120, F11 122): acts only while the menu and
    // the item are enabled, the menu's opening handler having run first. True when a handler ran.
    bool ExecMenuKey(int key);
    // The key preview: Escape, F8 and F3 go to the engine.
    void FormKeyDown(int key) { Engine.FormKeyDown(key); }
    void FormKeyUp(int key);

    // ---- quick-script bar
    void ToolButtonMouseUp(int button, bool left_button);

    // ---- find next and replace
    void PopSrchClick();
    void FindNext(int target, std::string_view text) override;
    void ExchangeClick();

    // ---- edit menu and pane pop-ups
    std::vector<MenuItemState> EditMenuClick(Pane focus) const;
    void EditCopyClick(Pane focus);
    void EditCutClick(Pane focus);
    void EditPasteClick(Pane focus);
    void EditAllClick(Pane focus);
    // The pop-up items act on their own pane; the script pop-up on the active tab's memo.
    void PopCopy(Pane pane);
    void PopCut(Pane pane);
    void PopPaste(Pane pane);
    void PopSelectAll(Pane pane);
    // The caret position after a click: "(line,column)".
    void MemoMouseUp(Pane pane);

    // ---- launchers and utilities
    void ScrivantMenuClick();
    void PopScrivantClick();
    void HelpTopicsClick();
    void HomePageClick();
    void Reference1Click();
    void ToolButton1Click();

    // ---- status and centre
    const std::string& Status() const { return status_; }
    Centre CentreView() const;
    bool TabsShown() const { return tabs_shown_; }

    // ---- TEngineHost
    platform::TextModel& Source() override { return SourcePane; }
    platform::TextModel& Output() override { return OutputPane; }
    platform::TextModel& Trace() override { return TracePane; }
    platform::TextModel& Work() override { return WorkPane; }
    platform::TextSelection& SourceSelection() override { return SourceSel; }
    platform::TextSelection& OutputSelection() override { return OutputSel; }
    platform::TextSelection& WorkSelection() override { return WorkSel; }
    platform::Clipboard& Clipboard() override { return clipboard_; }
    void SetStatus(std::string_view text) override;
    void ProcessMessages() override { ui_.ProcessMessages(); }
    void WaitForEvent() override { ui_.WaitForEvent(); }
    // The settings hold native paths; the engine reads and names script files in code page 932.
    std::string ExecScript() override;
    std::string SourceFolder() override { return Settings.Source; }
    int SourceType() override { return Settings.SourceType; }
    std::string OutputFolder() override { return Settings.Output; }
    int ScriptTabCount() override { return PageControl1.Count(); }
    bool ScriptTabHasMemo(int tab) override { return PageControl1.Tab(tab).Memo() != nullptr; }
    bool ScriptTabModified(int tab) override;
    std::string ScriptTabCaption(int tab) override { return PageControl1.Tab(tab).Caption(); }
    void ActivateScriptTab(int tab) override { PageControl1.SetActive(tab); }
    int ShowExecSaveForm(std::string_view tab_label, std::string_view mess_label) override {
        return ui_.AskExecSave(tab_label, mess_label);
    }
    bool ShowStepForm(const engine::TStepView& view) override { return ui_.ShowStep(view); }
    bool ShowInput(std::string_view prompt, std::string& text) override { return ui_.AskInput(prompt, text); }
    // The dialogs give native paths; the engine's Load and Save take them as scripts write paths.
    bool ShowLoadDialog(std::string_view initial_dir, int filter_index, std::string& path) override;
    bool ShowSaveDialog(std::string_view initial_dir, std::string& path) override;
    void ShowFileError(std::string_view message) override { ui_.ErrorBox(message); }

    // ---- state shared with the window
    TRegistory Settings;
    std::string ProgramFolder;
    platform::TextModel SourcePane;
    platform::TextModel OutputPane;
    platform::TextModel TracePane;
    platform::TextModel WorkPane;  // the hidden scratch memo `work`
    // The panes' selections, which the window's memos show (and the engine selects through).
    platform::TextSelection SourceSel{SourcePane};
    platform::TextSelection OutputSel{OutputPane};
    platform::TextSelection TraceSel{TracePane};
    platform::TextSelection WorkSel{WorkPane};
    shared::TDocumentTabs PageControl1;
    engine::TScriptEngine Engine;
    int32_t SearchNextLine = 0;
    std::string ReplaceSearchText;
    std::string ReplaceText;
    int32_t ReplaceAnswer = 0;
    DebugOptions Debug;      // the debug dialog's controls, kept between uses
    std::string ReferencePath;  // the folder dialog's PathEdit
    shared::TTabDrag Drag;      // reordering script tabs with the mouse

private:
    // The pane model of a focus, or null (the script pane without a memo, or none).
    platform::TextModel* PaneModel(Pane pane);
    const platform::TextModel* PaneModel(Pane pane) const;
    platform::TextSelection* PaneSelection(Pane pane);  // null where PaneModel is
    const platform::TextSelection* PaneSelection(Pane pane) const;
    void ShowTabs();
    // Writes a memo to its file; false (with the reason in *error) when it could not be written.
    static bool WriteMemo(const std::string& path, const platform::TextModel& memo, std::string* error = nullptr);
    // An error dialog and the same text as status, in the order the command gives them.
    void FailDialogThenStatus(std::string_view message);
    // What the search and replace dialogs start with: the active tab's selection when it has one,
    // nothing (the dialog keeps its text) for a tab without selection, `no_tab` when no tab is open.
    std::optional<std::string> DialogPreset(const std::string& no_tab) const;

    WorkbenchUi& ui_;
    platform::Clipboard& clipboard_;
    std::string status_;
    bool greeting_ = false;
    bool tabs_shown_ = false;
    bool exec_enabled_ = false;
    bool close_after_run_ = false;
};

}  // namespace workbench
