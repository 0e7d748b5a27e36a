// A WorkbenchUi that answers every dialog from values the test sets beforehand and records what the
// controller showed.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "workbench/workbench.h"

namespace workbench::testing {

// Stands in for the user: a test fills the answer fields, runs a command, and the overrides called
// by the controller hand those answers back and note the call. Queued answers are used up one per
// call in order, while optional and plain answers stay set and serve each later call until the
// test changes them. Form hooks edit the controller's values in place through references. Status
// changes and error boxes share one event list, so a test can check which came first.
class FakeUi : public WorkbenchUi {
public:
    // ---- answers (a dialog with no answer left is cancelled, a question answered No)
    std::deque<bool> yes_no;
    // Not consumed by the dialog: a second call returns the same choice unless the test resets it.
    std::optional<SourceChoice> source_choice;
    std::optional<std::string> output_choice;
    std::optional<std::string> load_choice;
    std::optional<std::vector<std::string>> open_choice;
    std::optional<std::string> save_choice;
    bool load_conform = false;
    std::deque<int> exec_save;
    std::function<void(DebugOptions&)> debug_form;
    std::optional<SearchChoice> search_choice;
    std::optional<ReplaceChoice> replace_choice;
    std::deque<int> check_answers;
    std::function<void(std::string&, std::string&)> quick_form;
    std::function<bool(std::string&)> reference_form;
    std::function<int(std::string&)> utility_form;
    // Runs inside each ProcessMessages call, which lets a test press keys or close the window in
    // the middle of a run. A hook that captures locals by reference must be cleared before they go
    // out of scope, as RunStepping does.
    std::function<void()> on_process_messages;

    // ---- records
    std::vector<std::string> questions;
    std::vector<std::string> errors;
    std::vector<std::string> dialog_dirs;  // the initial folder of every file dialog
    // Compare an entry as std::string; == between two const char* compares addresses, not text.
    std::vector<const char*> events;       // "status", "error", ... in order
    std::optional<std::string> search_preset;  // the last preset the search dialog got (nullopt: kept)
    int closed = 0;
    int step_forms = 0;
    Pane focused = Pane::None;

    void StatusChanged() override { events.push_back("status"); }
    void ProcessMessages() override {
        if (on_process_messages) on_process_messages();
    }
    void CloseWindow() override { ++closed; }
    void FocusPane(Pane pane) override { focused = pane; }
    bool AskYesNo(std::string_view question) override {
        // Recorded before the queue is looked at, so a question without a prepared answer is still
        // counted.
        questions.emplace_back(question);
        if (yes_no.empty()) return false;
        const bool answer = yes_no.front();
        yes_no.pop_front();
        return answer;
    }
    void ErrorBox(std::string_view message) override {
        errors.emplace_back(message);
        events.push_back("error");
    }
    std::optional<SourceChoice> ChooseSourceFile(const std::string& dir, int) override {
        dialog_dirs.push_back(dir);
        return source_choice;
    }
    std::optional<std::string> ChooseResultFile(const std::string& dir) override {
        dialog_dirs.push_back(dir);
        return output_choice;
    }
    std::optional<std::string> ChooseStartScript(const std::string& dir) override {
        dialog_dirs.push_back(dir);
        return load_choice;
    }
    std::optional<std::vector<std::string>> ChooseScripts(const std::string& dir) override {
        dialog_dirs.push_back(dir);
        return open_choice;
    }
    std::optional<std::string> ChooseScriptName(const std::string& dir, std::string_view) override {
        dialog_dirs.push_back(dir);
        return save_choice;
    }
    bool AskLoadConform() override { return load_conform; }
    int AskExecSave(std::string_view, std::string_view) override {
        // With no answer queued the result is 2, on which the run in EveryEditMarksTheTabModified
        // is refused.
        if (exec_save.empty()) return 2;
        const int answer = exec_save.front();
        exec_save.pop_front();
        return answer;
    }
    bool ShowStep(const engine::TStepView&) override {
        ++step_forms;
        return true;
    }
    bool AskInput(std::string_view, std::string&) override { return false; }
    // Adds nothing to dialog_dirs, unlike the script, source and result dialogs above.
    bool ChooseLoadFile(std::string_view, int, std::string& path) override { return Choose(load_file, path); }
    bool ChooseSaveFile(std::string_view, std::string& path) override { return Choose(save_file, path); }
    std::string load_file;  // what the Load and Save commands' dialogs choose; empty: cancelled
    std::string save_file;
    // An empty choice returns false and leaves path as the caller had it; otherwise path is
    // overwritten.
    static bool Choose(const std::string& chosen, std::string& path) {
        if (chosen.empty()) return false;
        path = chosen;
        return true;
    }
    void ShowDebugForm(DebugOptions& options) override {
        if (debug_form) debug_form(options);
    }
    std::optional<SearchChoice> AskSearch(const std::string* preset, int) override {
        // Copies the text, since the pointer belongs to the caller. A null preset overwrites an
        // earlier one with nullopt, which is also the value before the first call.
        search_preset = preset ? std::optional<std::string>(*preset) : std::nullopt;
        return search_choice;
    }
    std::optional<ReplaceChoice> AskReplace(const std::string*) override { return replace_choice; }
    int AskCheck(const std::string& question) override {
        questions.push_back(question);
        // Answers go out in order: with 5 then 1 queued, ReplaceOverTheActiveTab turns "a a" into
        // "a bb".
        if (check_answers.empty()) return 2;
        const int answer = check_answers.front();
        check_answers.pop_front();
        return answer;
    }
    void EditQuickScript(std::string& hint, std::string& file) override {
        if (quick_form) quick_form(hint, file);
    }
    bool ShowReferenceForm(std::string& folder) override { return reference_form ? reference_form(folder) : false; }
    // Without a hook exe is untouched and the result is kUtilityCancel, so nothing is stored or
    // started.
    int ShowUtilityForm(std::string& exe) override { return utility_form ? utility_form(exe) : kUtilityCancel; }
};

}  // namespace workbench::testing
