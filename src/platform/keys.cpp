/*
 * Routes key queries and message pumping through two replaceable pointers.
 */
#include "platform/keys.h"

namespace platform {
namespace {

class NoKeys final : public KeyState {
public:
    bool Held(Key) override { return false; }
};

class NoPump final : public MessagePump {
public:
    void ProcessMessages() override {}
};

NoKeys no_keys;
NoPump no_pump;
// Not owned: an installed object must stay alive until it is replaced.
KeyState* current_keys = &no_keys;
MessagePump* current_pump = &no_pump;

}  // namespace

KeyState& CurrentKeyState() { return *current_keys; }
// Null becomes the idle object, so the getter dereferences without a check.
void SetCurrentKeyState(KeyState* state) { current_keys = state != nullptr ? state : &no_keys; }
MessagePump& CurrentMessagePump() { return *current_pump; }
void SetCurrentMessagePump(MessagePump* pump) { current_pump = pump != nullptr ? pump : &no_pump; }

}  // namespace platform
