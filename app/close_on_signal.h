// SIGINT and SIGTERM end the desktop program in order, as Quit does: every open dialog of the
// program closes (a box of the start-up too), a run in progress stops after its current row,
// the window saves its settings, then the data module writes its settings back and detaches,
// and the program exits with 0. A second signal ends the program at once.
#pragma once

namespace velka::app {

class MainWindow;

// Call first in main, before the Firebird client starts its threads.
void closeOnStopSignals();
// The window a signal closes; null when there is none (any more).
void setWindowToClose(MainWindow* window);
// A signal has asked the program to close.
bool closeRequested();

}  // namespace velka::app
