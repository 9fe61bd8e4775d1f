// The one door from the core to the user. The desktop program implements it with Qt widgets,
// the command-line program with a terminal progress bar and stderr, tests with a recorder.
// The core never includes a widget header.
#pragma once

#include "util/errors.h"

#include <QString>

namespace velka {

class Ui {
public:
    enum class Icon { information, warning, error };
    enum class Answer { yes, no };

    virtual ~Ui() = default;

    // The "Please wait" panel: shown with a bar of `max` steps starting at `position`
    // (no bar when max + position is 0), advanced one step at a time, hidden at the end.
    virtual void showWaitPanel(const QString& caption, int max, int position) = 0;
    virtual void advanceWaitPanel() = 0;
    virtual void hideWaitPanel() = 0;

    // Lets pending events run (repaints, timer ticks) during long work.
    virtual void processEvents() = 0;

    // A modal message with one OK button. Line breaks in `text` are bare carriage returns.
    virtual void message(Icon icon, const QString& text) = 0;

    // A modal yes/no question; `defaultAnswer` is the button that Enter chooses.
    virtual Answer question(const QString& text, Answer defaultAnswer) = 0;

    // Writes a line into the splash window while it exists; nothing otherwise.
    virtual void splashText(const QString& text) { (void)text; }

    // Asks the application for an orderly close: the main window closes, then the program ends.
    virtual void requestOrderlyClose() {}

    // True once the user or the service manager asked the program to stop: a run stops before
    // its next row (stopIfCancelRequested) and writes no stamp, so the next run takes the rest.
    virtual bool cancelRequested() const { return false; }
};

// What a run raises when it stops before its end because a stop was asked for.
class RunCancelled : public Error {
public:
    RunCancelled()
        : Error(QStringLiteral("ERunCancelled"),
                QStringLiteral("The run was stopped on request before its end; the next run takes the rows it left.")) {
    }
};

// The check between two rows of an import. Raises RunCancelled when a stop was asked for.
inline void stopIfCancelRequested(const Ui& ui) {
    if (ui.cancelRequested()) throw RunCancelled();
}

}  // namespace velka
