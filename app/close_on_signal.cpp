#include "app/close_on_signal.h"

#include "util/stop_signals.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>
#include <atomic>

namespace velka::app {

namespace {

std::atomic<QWidget*> windowToClose{nullptr};
std::atomic<bool> requested{false};

}  // namespace

void closeOnStopSignals() {
    answerStopSignals([](int) {
        if (requested.exchange(true)) return false;  // asked twice: end now
        QCoreApplication* application = QCoreApplication::instance();
        if (!application) return false;  // nothing started yet that could be saved
        // The close runs on the window's own thread, between its events.
        QMetaObject::invokeMethod(
            application,
            [] {
                if (QWidget* window = windowToClose.load()) window->close();
                QCoreApplication::quit();
            },
            Qt::QueuedConnection);
        return true;
    });
}

void setWindowToClose(QWidget* window) { windowToClose = window; }

bool closeRequested() { return requested; }

}  // namespace velka::app
