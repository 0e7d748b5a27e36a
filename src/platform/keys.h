// The keyboard as long loops see it, and the message pump they call.
//
// A long loop (a script run, a disassembly listing, a dump) asks whether a key is held down right now,
// as the asynchronous key state answers it, and processes pending window messages to keep the window
// alive. Both go through the interfaces below, so the loops run headless in tests with the fakes.
#pragma once

#include <functional>
#include <set>

namespace platform {

enum class Key { Escape, F8 };

class KeyState {
public:
    virtual ~KeyState() = default;
    // Whether the key is down now. A press that came and went since the last question counts as
    // held once, so a quick tap between two questions is not lost.
    virtual bool Held(Key key) = 0;
};

// Keys held by the test; `on_poll` runs before every answer (to let go of a key after some polls).
class FakeKeyState final : public KeyState {
public:
    bool Held(Key key) override {
        ++polls;
        if (on_poll) on_poll(*this);
        return held.count(key) != 0;
    }
    std::set<Key> held;
    int polls = 0;
    std::function<void(FakeKeyState&)> on_poll;
};

class MessagePump {
public:
    virtual ~MessagePump() = default;
    // Runs the window events that are waiting, then returns.
    virtual void ProcessMessages() = 0;
};

class FakeMessagePump final : public MessagePump {
public:
    void ProcessMessages() override {
        ++calls;
        if (on_pump) on_pump();
    }
    int calls = 0;
    std::function<void()> on_pump;
};

// The program's key state and pump. Until a program installs its own (the Qt ones at start-up), no
// key is held and processing messages does nothing. Passing nullptr restores that.
KeyState& CurrentKeyState();
void SetCurrentKeyState(KeyState* state);
MessagePump& CurrentMessagePump();
void SetCurrentMessagePump(MessagePump* pump);

inline bool KeyHeld(Key key) { return CurrentKeyState().Held(key); }
inline void ProcessMessages() { CurrentMessagePump().ProcessMessages(); }

}  // namespace platform
