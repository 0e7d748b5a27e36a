// An EditorUi whose dialogs answer from queues that a test fills, and which records what it was asked.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor_model.h"

namespace editor::testing {

// Answers and records are kept apart: a test fills the deques beforehand and reads the vectors
// afterwards. A dialog whose queue has run out answers as declined or cancelled, except
// ConfirmReplace, which has its own fallback number. Dialogs of different kinds share some
// vectors, which keep the order of the calls but not which dialog made them.
class FakeUi : public EditorUi {
public:
    bool AskYesNo(std::string_view question) override {
        questions.emplace_back(question);
        // The check must come first, since front() on an empty deque is undefined.
        if (yes_no.empty()) return false;
        const bool a = yes_no.front();
        yes_no.pop_front();
        return a;
    }
    void ErrorBox(std::string_view message) override { errors.emplace_back(message); }
    std::optional<std::vector<std::string>> OpenFiles(const std::string& dir) override {
        dialog_dirs.push_back(dir);
        return Next(open_files);
    }
    std::optional<SaveChoice> SaveFileAs(const std::string& name) override {
        save_names.push_back(name);
        return Next(save_as);
    }
    std::optional<std::string> ChoosePathFile(const std::string& dir) override {
        dialog_dirs.push_back(dir);
        return Next(path_files);
    }
    std::optional<SearchChoice> AskSearch(const std::string* preset) override {
        // A null preset is recorded as nullopt, so a test can tell it from an empty string. The
        // text is copied, so the record does not depend on the caller's pointer afterwards.
        presets.push_back(preset ? std::optional<std::string>(*preset) : std::nullopt);
        return Next(searches);
    }
    std::optional<ReplaceChoice> AskReplace(const std::string* preset) override {
        presets.push_back(preset ? std::optional<std::string>(*preset) : std::nullopt);
        return Next(replaces);
    }
    int ConfirmReplace(const std::string& question) override {
        questions.push_back(question);
        // Once the queue is empty the answer is 2 each time; queued numbers are passed on
        // unchanged.
        if (confirms.empty()) return 2;
        const int a = confirms.front();
        confirms.pop_front();
        return a;
    }
    void AddSearchWord(const std::string& word) override { words.push_back(word); }
    // Only counts the calls; no events are handled.
    void ProcessMessages() override { ++pumps; }
    std::optional<FixedStringChoice> AskFixedString(const std::string& text) override {
        fixed_texts.push_back(text);
        return Next(fixed_strings);
    }
    std::optional<ExchangeChoice> AskStringExchange(const ExchangeChoice& shown) override {
        exchange_shown.push_back(shown);
        return Next(exchanges);
    }
    bool AskSaveAndRun(const std::string& question) override {
        questions.push_back(question);
        // Has its own queue, apart from yes_no, though both record into questions.
        if (save_and_run.empty()) return false;
        const bool a = save_and_run.front();
        save_and_run.pop_front();
        return a;
    }
    std::optional<std::string> ChooseExecFile(const std::string& dir) override {
        dialog_dirs.push_back(dir);
        return Next(exec_files);
    }
    void AbortBox(std::string_view message) override { abort_boxes.emplace_back(message); }

    // Takes the next answer of a queue. A queued nullopt cancels one dialog and is used up, so
    // {nullopt, "a"} gives a cancel, then "a", then a cancel at every later call.
    template <class T>
    static std::optional<T> Next(std::deque<std::optional<T>>& q) {
        if (q.empty()) return std::nullopt;
        // Copied before pop_front, which destroys the element.
        auto v = q.front();
        q.pop_front();
        return v;
    }

    std::deque<bool> yes_no;
    // An empty list in the queue is still an answer, distinct from nullopt for a cancelled dialog.
    std::deque<std::optional<std::vector<std::string>>> open_files;
    std::deque<std::optional<SaveChoice>> save_as;
    std::deque<std::optional<std::string>> path_files;
    std::deque<std::optional<SearchChoice>> searches;
    std::deque<std::optional<ReplaceChoice>> replaces;
    std::deque<int> confirms;
    std::deque<std::optional<FixedStringChoice>> fixed_strings;
    std::deque<std::optional<ExchangeChoice>> exchanges;
    std::deque<bool> save_and_run;
    std::deque<std::optional<std::string>> exec_files;

    std::vector<std::string> questions;
    std::vector<std::string> errors;
    // Shared by OpenFiles, ChoosePathFile and ChooseExecFile, in the order of their calls.
    std::vector<std::string> dialog_dirs;
    std::vector<std::string> save_names;
    std::vector<std::optional<std::string>> presets;
    std::vector<std::string> words;
    std::vector<std::string> fixed_texts;
    std::vector<ExchangeChoice> exchange_shown;
    std::vector<std::string> abort_boxes;
    int pumps = 0;
};

}  // namespace editor::testing
