// SIGINT and SIGTERM for the programs. From the call on both are blocked in every thread (make
// it the first thing in main, before the Firebird client starts its threads) and answered on a
// thread of their own, so no signal ever interrupts the embedded engine's work. `answer` runs on
// that thread for every signal; when it returns false the process ends at once with exit code
// 128 + the signal's number, as it would without this.
#pragma once

#include <functional>

namespace velka {

void answerStopSignals(std::function<bool(int signal)> answer);

}  // namespace velka
