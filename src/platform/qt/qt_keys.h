// The key state and message pump of a Qt program.
//
// QtKeyState watches every key event of the application (an application-wide event filter) and keeps
// which of the keys the loops ask about is down. When a loop asks while no event has been delivered
// for a while (a dump that never pumps), it peeks: it processes the waiting events itself,
// keeping the key presses and releases for its state and dropping the other user input (clicks, keys,
// close requests) that arrived meanwhile, so nothing can re-enter the running command. Paint and timer
// events still run.
#pragma once

#include <QElapsedTimer>
#include <QObject>

#include "platform/keys.h"

namespace platform {

class QtKeyState final : public QObject, public KeyState {
    Q_OBJECT

public:
    // Installs the filter on the application; the object must live as long as the application runs.
    QtKeyState();
    ~QtKeyState() override;

    bool Held(Key key) override;

    // Called by the pump: the events were processed just now, no peek needed.
    void NotePumped() { since_pump_.restart(); }
    // How long since events were last processed before a question peeks, in milliseconds.
    static constexpr int kPeekAfterMs = 30;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct State {
        bool down = false;
        bool tapped = false;  // pressed since the last question
    };
    State& StateOf(Key key) { return key == Key::Escape ? escape_ : f8_; }

    State escape_;
    State f8_;
    bool peeking_ = false;
    QElapsedTimer since_pump_;
};

class QtMessagePump final : public MessagePump {
public:
    explicit QtMessagePump(QtKeyState* keys = nullptr) : keys_(keys) {}
    void ProcessMessages() override;

private:
    QtKeyState* keys_;
};

}  // namespace platform
