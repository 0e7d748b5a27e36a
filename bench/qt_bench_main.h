// The main function of a benchmark program that needs a QApplication: the widgets are made offscreen
// unless the caller lets a platform set in the environment stand, and the named program's application
// set-up (translations, fonts) runs first when one is given.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

#include "platform/qt/application.h"

namespace bench_support {

enum class Screen { OffscreenUnlessSet, AlwaysOffscreen };

inline int RunQtBenchmarks(int argc, char** argv, Screen screen = Screen::OffscreenUnlessSet,
                           const char* program = nullptr) {
    if (screen == Screen::AlwaysOffscreen || qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    if (program) platform::SetUpApplication(app, program);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // windows a benchmark kept for its next run end before the application does
    qDeleteAll(QApplication::topLevelWidgets());
    return 0;
}

}  // namespace bench_support
