#include "workbench/qt/main_form.h"

#include <QCloseEvent>

#include "platform/paths.h"
#include "platform/registry.h"

namespace workbench {

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QString::fromUtf8("Corvane Quendrix 3.0 RC版"));
    setWindowState(windowState() | Qt::WindowMaximized);
    ProgramFolder = platform::ProgramFolder();
    Settings.Load(platform::CurrentUserRegistry());
}

TMainForm::~TMainForm() = default;

void TMainForm::closeEvent(QCloseEvent* event) {
    Settings.Save(platform::CurrentUserRegistry());
    event->accept();
}

}  // namespace workbench
