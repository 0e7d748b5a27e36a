/*
 * Feeds the engine's input, load and save dialogs from one queue of replies, taken front first, so
 * replies must be queued in the order the dialogs open.
 */
#include "engine/headless_host.h"

#include "engine/script_files.h"
#include "platform/paths.h"

namespace engine {

void HeadlessHost::SetAnswers(std::string_view text) {
    // Adds behind the replies already queued.
    for (auto& line : SplitScriptLines(text)) answers_.push_back(std::move(line));
}

// With no reply left, answer keeps its value; a "[Cancel]" is used up and stays in answer.
bool HeadlessHost::NextAnswer(std::string& answer) {
    if (answers_.empty()) return false;
    answer = std::move(answers_.front());
    answers_.pop_front();
    return answer != "[Cancel]";
}

bool HeadlessHost::ShowInput(std::string_view prompt, std::string& text) {
    lastPrompt_.assign(prompt);
    // A local takes the reply, so a cancel leaves text and inputBox_ unchanged.
    std::string answer;
    if (!NextAnswer(answer)) return false;
    inputBox_ = std::move(answer);
    text = inputBox_;
    return true;
}

// The answers are written the way scripts write names, so they are mapped as a script's names are.
bool HeadlessHost::ShowLoadDialog(std::string_view, int, std::string& path) {
    if (!NextAnswer(path)) return false;
    path = platform::ToNativePath(path);
    return true;
}

bool HeadlessHost::ShowSaveDialog(std::string_view, std::string& path) {
    if (!NextAnswer(path)) return false;
    path = platform::ToNativePath(path);
    return true;
}

bool HeadlessHost::ShowStepForm(const TStepView& view) {
    ++stepFormShown_;
    lastStepView_ = view;
    return true;
}

}  // namespace engine
