#include "engine/qt/engine_events.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace engine {

void ProcessMessagesQt() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void WaitForEventQt() {
    QTimer wake;  // bounds the sleep when no other event comes
    wake.setSingleShot(true);
    wake.start(50);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace engine
