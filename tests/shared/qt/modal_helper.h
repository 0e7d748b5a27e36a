// Answers the next modal dialog from inside its own event loop, the way a person would.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace testing_support {

// Calls `act` with the modal widget as soon as one is shown (polling every few milliseconds, for up
// to two seconds).
inline void WhenModal(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act, tries] {
        QWidget* w = QApplication::activeModalWidget();
        if (w == nullptr && ++*tries < 400) return;
        timer->stop();
        timer->deleteLater();
        if (w != nullptr) act(w);
    });
    timer->start();
}

// Calls `act` as soon as a modal widget of class T is shown (the dialogs before it are left alone).
template <class T>
inline void WhenModalIs(std::function<void(T*)> act) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act, tries] {
        T* w = qobject_cast<T*>(QApplication::activeModalWidget());
        if (w == nullptr && ++*tries < 400) return;
        timer->stop();
        timer->deleteLater();
        if (w != nullptr) act(w);
    });
    timer->start();
}

}  // namespace testing_support
