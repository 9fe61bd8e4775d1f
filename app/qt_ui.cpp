#include "app/qt_ui.h"

#include "app/close_on_signal.h"
#include "app/main_window.h"
#include "app/splash.h"
#include "app/wait_panel.h"

#include <QApplication>
#include <QDebug>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>

namespace velka::app {

using namespace Qt::Literals::StringLiterals;

QString QtUi::displayText(const QString& text) {
    QString shown = text;
    shown.replace(u"\r\n"_s, u"\n"_s);
    shown.replace(u'\r', u'\n');
    return shown;
}

void QtUi::setSplash(Splash* splash) { splash_ = splash; }

QWidget* QtUi::dialogParent() const {
    if (window_ && window_->isVisible()) return window_;
    if (splash_ && splash_->isVisible()) return splash_;
    return nullptr;
}

void QtUi::showWaitPanel(const QString& caption, int max, int position) {
    if (!window_) return;
    window_->showWaitPanel(caption, max, position);
}

void QtUi::advanceWaitPanel() {
    if (!window_) return;
    window_->advanceWaitPanel();
    // The imports let events run only every thousand rows; a few times a second keeps the
    // panel painted and Cancel answering between two orders.
    if (!sinceEvents_.isValid() || sinceEvents_.elapsed() >= 200) {
        sinceEvents_.start();
        QCoreApplication::processEvents();
    }
}

void QtUi::hideWaitPanel() {
    if (!window_) return;
    window_->hideWaitPanel();
}

void QtUi::processEvents() { QCoreApplication::processEvents(); }

namespace {

// Runs a modal box, then gives the activation back to the window it belongs to: the window
// system does so on a desktop, and the main window reloads its settings when it happens.
int runModal(QMessageBox& box) {
    const QPointer<QWidget> owner = box.parentWidget();
    // The wait panel's hourglass must not hide that the program waits for the user.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int chosen = box.exec();
    QApplication::restoreOverrideCursor();
    if (owner && owner->isVisible()) owner->activateWindow();
    return chosen;
}

}  // namespace

bool QtUi::closing() const { return closeRequested() || (window_ && window_->closing()); }

bool QtUi::cancelRequested() const { return closing() || (window_ && window_->cancelRequested()); }

void QtUi::message(Icon icon, const QString& text) {
    // Nobody is there to click a box away: a timed run goes on to its next tick, a closing
    // program to its end.
    if (window_ && window_->runIsUnattended()) {
        window_->reportUnattended(icon, text);
        return;
    }
    if (closing() || boxes_ == Boxes::logged) {
        qWarning().noquote() << displayText(text);
        return;
    }
    static constexpr struct {
        QMessageBox::Icon icon;
        const char* title;
    } kinds[] = {
        {QMessageBox::Information, "Information"}, {QMessageBox::Warning, "Warning"}, {QMessageBox::Critical, "Error"}};
    const auto& kind = kinds[static_cast<int>(icon)];
    QMessageBox box(kind.icon, QString::fromLatin1(kind.title), displayText(text), QMessageBox::Ok, dialogParent());
    runModal(box);
}

Ui::Answer QtUi::question(const QString& text, Answer defaultAnswer) {
    if (closing() || boxes_ == Boxes::logged || (window_ && window_->runIsUnattended())) return defaultAnswer;
    QMessageBox box(QMessageBox::Question, u"Confirm"_s, displayText(text), QMessageBox::Yes | QMessageBox::No,
                    dialogParent());
    box.setDefaultButton(defaultAnswer == Answer::yes ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return runModal(box) == QMessageBox::Yes ? Answer::yes : Answer::no;
}

void QtUi::splashText(const QString& text) {
    if (!windowOfClassIsOpen(splash_.data())) return;
    splash_->upperLabel->setText(text);
    splash_->upperLabel->repaint();
}

void QtUi::requestOrderlyClose() {
    QPointer<MainWindow> window = window_;
    if (!window) {
        QCoreApplication::quit();
        return;
    }
    // Polls like a 10 ms timer until the window is shown, then closes it and ends the loop.
    auto* poll = new QTimer(window);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, window, [window, poll] {
        if (!window->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        window->orderlyClose();
        QCoreApplication::quit();
    });
    poll->start();
}

}  // namespace velka::app
