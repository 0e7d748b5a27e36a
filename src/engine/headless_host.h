// A host without windows: the panes are plain text models, the clipboard is in memory, the status
// text is kept, and every dialog is answered from a list of replies given in advance. Step mode
// never waits. Used by the tests, the quendrix-run driver and the benchmarks.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace engine {

class HeadlessHost : public TEngineHost {
public:
    platform::TextModel& Source() override { return source_; }
    platform::TextModel& Output() override { return output_; }
    platform::TextModel& Trace() override { return trace_; }
    platform::TextModel& Work() override { return work_; }
    platform::TextSelection& SourceSelection() override { return Selection(source_, sourceSelection_); }
    platform::TextSelection& OutputSelection() override { return Selection(output_, outputSelection_); }
    platform::TextSelection& WorkSelection() override { return Selection(work_, workSelection_); }
    platform::Clipboard& Clipboard() override { return clipboard_; }
    void SetStatus(std::string_view text) override {
        status_.assign(text);
        // The recent statuses only: a long stepped run must not grow without bound.
        if (statusHistory_.size() >= 10000) statusHistory_.erase(statusHistory_.begin(), statusHistory_.begin() + 5000);
        statusHistory_.push_back(status_);
    }
    void ProcessMessages() override {}
    // Releases the step at once: a headless run never waits.
    void WaitForEvent() override {
        if (engine_) engine_->Run.StepRequest = 1;
    }

    std::string ExecScript() override { return execScript_; }

    // Each dialog takes the next reply; "[Cancel]", or no reply left, cancels it.
    bool ShowInput(std::string_view prompt, std::string& text) override;
    bool ShowLoadDialog(std::string_view initialDir, int filterIndex, std::string& path) override;
    bool ShowSaveDialog(std::string_view initialDir, std::string& path) override;
    bool ShowStepForm(const TStepView& view) override;

    // ---- set-up and results
    void SetEngine(TScriptEngine* engine) { engine_ = engine; }
    void SetExecScript(std::string path) { execScript_ = std::move(path); }
    void AddAnswer(std::string answer) { answers_.push_back(std::move(answer)); }
    // One reply a line (CR LF, CR or LF).
    void SetAnswers(std::string_view text);
    const std::string& Status() const { return status_; }
    const std::vector<std::string>& StatusHistory() const { return statusHistory_; }
    const std::string& LastPrompt() const { return lastPrompt_; }
    int StepFormShown() const { return stepFormShown_; }
    const TStepView& LastStepView() const { return lastStepView_; }
    platform::MemoryClipboard& Memory() { return clipboard_; }

private:
    bool NextAnswer(std::string& answer);
    // Made when first asked for: until a command selects, a pane's selection is the caret at 0
    // whatever its text does, and a pane without one costs its edits nothing.
    static platform::TextSelection& Selection(platform::TextModel& model, std::unique_ptr<platform::TextSelection>& kept) {
        if (!kept) kept = std::make_unique<platform::TextSelection>(model);
        return *kept;
    }

    platform::TextModel source_;
    platform::TextModel output_;
    platform::TextModel trace_;
    platform::TextModel work_;
    std::unique_ptr<platform::TextSelection> sourceSelection_;  // after the models: they leave them first
    std::unique_ptr<platform::TextSelection> outputSelection_;
    std::unique_ptr<platform::TextSelection> workSelection_;
    platform::MemoryClipboard clipboard_;
    std::string status_;
    std::vector<std::string> statusHistory_;
    std::string execScript_;
    std::deque<std::string> answers_;
    std::string inputBox_;  // the input prompt's edit box keeps its text
    std::string lastPrompt_;
    TScriptEngine* engine_ = nullptr;
    int stepFormShown_ = 0;
    TStepView lastStepView_;
};

}  // namespace engine
