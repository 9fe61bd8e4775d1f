// SIGINT and SIGTERM for the command-line program. Both are blocked in every thread (call
// blockStopSignals() first in main, before the Firebird client starts its threads) and answered
// on a thread of their own, so no signal ever interrupts the embedded engine's work. By default
// a signal ends the process at once, as it would without this; in graceful mode (watch) the
// first one only asks the program to stop after the current run, a second one ends it.
#pragma once

namespace velka::cli {

void blockStopSignals();
void setGracefulStop(bool graceful);
// A stop was asked for in graceful mode.
bool stopRequested();

}  // namespace velka::cli
