#include "app/close_on_signal.h"

#include "util/stop_signals.h"

#include "app/main_window.h"

#include <QApplication>
#include <QDialog>
#include <QMetaObject>
#include <atomic>

namespace velka::app {

namespace {

std::atomic<MainWindow*> windowToClose{nullptr};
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
                // A box of the start-up may be open before the window is: it is closed too,
                // and no other box opens any more (QtUi asks closeRequested()).
                for (QWidget* window : QApplication::topLevelWidgets())
                    if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible()) dialog->reject();
                if (MainWindow* window = windowToClose.load())
                    window->orderlyClose();
                else
                    QCoreApplication::quit();
            },
            Qt::QueuedConnection);
        return true;
    });
}

void setWindowToClose(MainWindow* window) { windowToClose = window; }

bool closeRequested() { return requested; }

}  // namespace velka::app
