// The Ui of the desktop program: modal message boxes with the Greek texts and one OK button,
// the yes/no question, the wait panel of the main window (with its step and Cancel), the event
// loop, the splash text and the orderly close. While a timer's run is in progress or the
// program is closing, no box is shown: a message goes to the window's status and tray (or the
// log) and a question takes its default answer. Holds no ownership: the splash and the main window are watched through
// guarded pointers and may be gone; calls that need one that is missing do nothing.
#pragma once

#include "util/ui.h"

#include <QElapsedTimer>
#include <QPointer>

class QWidget;

namespace velka::app {

class Splash;
class MainWindow;

class QtUi : public Ui {
public:
    void setSplash(Splash* splash);
    void setMainWindow(MainWindow* window) { window_ = window; }
    // Whether messages open boxes or only go to the log (while a known problem would repeat).
    enum class Boxes { shown, logged };
    void setBoxes(Boxes boxes) { boxes_ = boxes; }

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
    // True once Cancel was pressed on the wait panel or the program is closing.
    bool cancelRequested() const override;

    // Texts of the core use bare carriage returns as line breaks.
    static QString displayText(const QString& text);

private:
    QWidget* dialogParent() const;
    // A stop signal or Quit asked the program to end: no box waits for a click any more.
    bool closing() const;

    QPointer<Splash> splash_;
    QPointer<MainWindow> window_;
    Boxes boxes_ = Boxes::shown;
    QElapsedTimer sinceEvents_;  // since the wait panel last let events run
};

}  // namespace velka::app
