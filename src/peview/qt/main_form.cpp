#include "peview/qt/main_form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/registry.h"

namespace peview {

TMain::TMain(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QString::fromUtf8("Corvane Palvero ver5.0"));
    resize(983, 683);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    ProgramFolder = platform::ProgramFolder();
    std::string error;
    Settings.Load(platform::CurrentUserRegistry(), &error);
    if (!error.empty()) {
        // a value of the wrong type: the error box once the window is up; the program runs on
        QTimer::singleShot(0, this, [error] { platform::MessageDlg(error, platform::MsgDlgType::mtError, platform::mbOK); });
    }
}

TMain::~TMain() = default;

void TMain::closeEvent(QCloseEvent* event) {
    Settings.Save(platform::CurrentUserRegistry());
    event->accept();
}

}  // namespace peview
