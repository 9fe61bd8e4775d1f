// How the command-line program answers SIGINT and SIGTERM (util/stop_signals.h): a signal ends
// it at once, as by default; in graceful mode (watch) the first one only asks it to stop after
// the current run, and a second one ends it.
#pragma once

namespace velka::cli {

// Call first in main, before the Firebird client starts its threads.
void answerStopSignals();
void setGracefulStop(bool graceful);
// A stop was asked for in graceful mode.
bool stopRequested();

}  // namespace velka::cli
