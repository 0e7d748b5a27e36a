// The start of each program: the application object, the main window created first, the message
// loop until the window closes.
#pragma once

#include <QApplication>

#include "platform/qt/application.h"

template <class MainWindow>
int RunProgram(int argc, char** argv, const char* name) {
    QApplication app(argc, argv);
    platform::SetUpApplication(app, name);
    MainWindow window;
    window.show();
    platform::CloseAfterTestDelay(window);
    return app.exec();
}
