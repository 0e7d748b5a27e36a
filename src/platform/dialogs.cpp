/*
 * Sends every message box through one process-wide handler slot, which a scripted object takes
 * over while it lives.
 */
#include "platform/dialogs.h"

#include <utility>

namespace platform {
namespace {

MessageDlgHandler& Handler() {
    static MessageDlgHandler handler;
    return handler;
}

}  // namespace

int MessageDlg(std::string_view text, MsgDlgType type, unsigned buttons) {
    const MessageDlgHandler& h = Handler();
    return h ? h(text, type, buttons) : mrNone;
}

MessageDlgHandler SetMessageDlgHandler(MessageDlgHandler handler) {
    return std::exchange(Handler(), std::move(handler));
}

ScriptedMessageDlg::ScriptedMessageDlg(std::vector<int> a) : answers(std::move(a)) {
    previous_ = SetMessageDlgHandler([this](std::string_view text, MsgDlgType type, unsigned buttons) {
        boxes.push_back(Box{std::string(text), type, buttons});
        // The box just stored picks its answer: with answers {6}, the first box returns 6, the
        // second mrNone.
        const size_t i = boxes.size() - 1;
        return i < answers.size() ? answers[i] : static_cast<int>(mrNone);
    });
}

// Nested objects must end in reverse order, since each puts back the handler it found.
ScriptedMessageDlg::~ScriptedMessageDlg() { SetMessageDlgHandler(std::move(previous_)); }

}  // namespace platform
