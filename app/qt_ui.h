// The Ui of the desktop program: modal message boxes with the Greek texts and one OK button,
// the yes/no question, the wait panel of the main window, the event loop, the splash text and
// the orderly close. Holds no ownership: the splash and the main window are watched through
// guarded pointers and may be gone; calls that need one that is missing do nothing.
#pragma once

#include "util/ui.h"

#include <QPointer>

class QWidget;

namespace velka::app {

class Splash;
class MainWindow;

class QtUi : public Ui {
public:
    void setSplash(Splash* splash) { splash_ = splash; }
    void setMainWindow(MainWindow* window) { window_ = window; }

    void showWaitPanel(const QString& caption, int max, int position) override;
    void advanceWaitPanel() override;
    void hideWaitPanel() override;
    void processEvents() override;
    void message(Icon icon, const QString& text) override;
    Answer question(const QString& text, Answer defaultAnswer) override;
    void splashText(const QString& text) override;
    // Closes the main window (its settings are saved) and ends the event loop, once the window
    // has been shown; asked earlier, it waits for the showing.
    void requestOrderlyClose() override;

    // Texts of the core use bare carriage returns as line breaks.
    static QString displayText(const QString& text);

private:
    QWidget* dialogParent() const;

    QPointer<Splash> splash_;
    QPointer<MainWindow> window_;
};

}  // namespace velka::app
