/*
 * Tells a running loop whether Escape or F8 is held, and pumps events for it. The event filter
 * updates the two key states and Held reads them. They share since_pump_, the time since events
 * last moved, which decides whether Held first processes waiting events itself; while it does,
 * peeking_ makes the filter swallow user input.
 */
#include "platform/qt/qt_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace platform {

QtKeyState::QtKeyState() {
    since_pump_.start();
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

QtKeyState::~QtKeyState() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    // Cleared only if still current, so a state installed later stays in place.
    if (&CurrentKeyState() == this) SetCurrentKeyState(nullptr);
}

bool QtKeyState::Held(Key key) {
    // A handler run by the peek may ask again; peeking_ keeps that question from starting a nested
    // peek.
    if (!peeking_ && since_pump_.elapsed() >= kPeekAfterMs && QCoreApplication::instance() != nullptr) {
        peeking_ = true;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        peeking_ = false;
        since_pump_.restart();
    }
    State& s = StateOf(key);
    // A key pressed and released between two questions has down false but tapped true, so it is
    // reported once.
    const bool held = s.down || s.tapped;
    s.tapped = false;
    return held;
}

bool QtKeyState::eventFilter(QObject* watched, QEvent* event) {
    // An event outside a peek means some loop is delivering events (the main loop, or a pump other
    // than ours): no need to peek for a while.
    if (!peeking_) since_pump_.restart();
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* k = static_cast<QKeyEvent*>(event);
        State* s = k->key() == Qt::Key_Escape ? &escape_ : k->key() == Qt::Key_F8 ? &f8_ : nullptr;
        if (s != nullptr) {
            if (event->type() == QEvent::KeyPress) {
                s->down = true;
                s->tapped = true;
            } else if (!k->isAutoRepeat()) {
                // Auto-repeat can send releases while the key is still held, so those are ignored.
                s->down = false;
            }
        }
        return peeking_;
    }
    case QEvent::ApplicationStateChange:
    case QEvent::ApplicationDeactivate:
        // a key let go in another window never reaches us
        escape_ = State{};
        f8_ = State{};
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::Close:
    case QEvent::Drop:
        return peeking_;
    default:
        break;
    }
    (void)watched;
    return false;
}

void QtMessagePump::ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Restarts the clock even when no event was waiting, so the next question does not peek at
    // once.
    if (keys_ != nullptr) keys_->NotePumped();
}

}  // namespace platform
