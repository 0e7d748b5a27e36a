/*
 * Wraps the encoder's loss flag in a call to one shared handler, kept in a function-local static.
 */
#include "platform/incoming_text.h"

#include <utility>

#include "platform/cp932.h"

namespace platform {
namespace {

std::function<void()>& Handler() {
    static std::function<void()> handler;  // the UI thread's only
    return handler;
}

}  // namespace

std::string TakeIncoming(std::u16string_view text) {
    bool lost = false;
    std::string bytes = cp932::EncodeIncoming(text, &lost);
    // Calling an empty std::function would throw, hence the test first.
    if (lost && Handler()) Handler()();
    return bytes;
}

void SetLostCharactersHandler(std::function<void()> handler) { Handler() = std::move(handler); }

}  // namespace platform
