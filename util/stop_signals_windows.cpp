#include <windows.h>

#include <csignal>
#include <cstdlib>

#include "util/stop_signals.h"

namespace velka {

namespace {

std::function<bool(int signal)>& stopAnswer() {
    static std::function<bool(int signal)> answer;
    return answer;
}

// The console's stop events in the terms of the Linux build: Ctrl+C is SIGINT; Ctrl+Break,
// the console's window closed, the user logging off and the system shutting down are SIGTERM.
// The system runs the handler on a thread of its own, as the Linux build answers signals.
BOOL WINAPI onConsoleEvent(DWORD event) {
    const int signal = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
    const auto& answer = stopAnswer();
    if (!answer || !answer(signal)) std::_Exit(128 + signal);
    // A close, log-off or shutdown ends the process when the handler returns: wait for the
    // orderly stop the answer has started, for as long as the system allows (about 5 seconds).
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) Sleep(INFINITE);
    return TRUE;
}

}  // namespace

void answerStopSignals(std::function<bool(int signal)> answer) {
    stopAnswer() = std::move(answer);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

}  // namespace velka
