// SIGINT and SIGTERM close the desktop program as its window's close button does: a run in
// progress ends first, the window saves its settings, then the data module writes its settings
// back and detaches. A second signal ends the program at once.
#pragma once

class QWidget;

namespace velka::app {

// Call first in main, before the Firebird client starts its threads.
void closeOnStopSignals();
// The window a signal closes; null when there is none (any more).
void setWindowToClose(QWidget* window);
// A signal has asked the program to close.
bool closeRequested();

}  // namespace velka::app
