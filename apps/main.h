// The start of each program: the application object, the main window created first, the message
// loop until the window closes.
#pragma once

#include <QApplication>

#include "platform/paths.h"
#include "platform/qt/application.h"

template <class MainWindow>
int RunProgram(int argc, char** argv, const char* name) {
    QApplication app(argc, argv);
    // What is left once the toolkit has taken its own options, with the file names' own bytes.
    platform::SetProgramArguments(argc, argv);
    platform::SetUpApplication(app, name);
    MainWindow window;
    window.show();
    platform::CloseAfterTestDelay(window);
    platform::TriggerTestActions(window);
    return app.exec();
}
