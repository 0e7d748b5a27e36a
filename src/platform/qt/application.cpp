#include "platform/qt/application.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <memory>

#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_shell.h"

namespace platform {

void SetUpApplication(QApplication& app, const char* name) {
    app.setApplicationName(QString::fromLatin1(name));
    auto* keys = new QtKeyState();
    keys->setParent(&app);
    SetCurrentKeyState(keys);
    static std::unique_ptr<QtMessagePump> pump;
    pump = std::make_unique<QtMessagePump>(keys);
    SetCurrentMessagePump(pump.get());
    static QtShell shell;
    SetCurrentShell(&shell);
    InstallQtMessageDlg();
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] {
        SetCurrentKeyState(nullptr);
        SetCurrentMessagePump(nullptr);
    });
}

void CloseAfterTestDelay(QWidget& main_window) {
    const char* value = std::getenv("QDX_QUIT_AFTER_MS");
    if (value == nullptr || *value == '\0') return;
    char* end = nullptr;
    const long ms = std::strtol(value, &end, 10);
    if (*end != '\0' || ms < 0) return;
    QTimer::singleShot(static_cast<int>(ms), &main_window, &QWidget::close);
}

}  // namespace platform
