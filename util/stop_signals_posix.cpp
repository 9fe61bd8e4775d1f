/*
 * Turns SIGINT and SIGTERM into ordinary calls on one detached thread.
 */
#include "util/stop_signals.h"

#include <pthread.h>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace velka {

void answerStopSignals(std::function<bool(int signal)> answer) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    // Must precede the thread's start: new threads inherit the mask, and sigwait needs its signals
    // blocked.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set, answer = std::move(answer)] {
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0) continue;
            // An empty `answer` counts as false; SIGINT (2) then exits with 130.
            if (!answer || !answer(signal)) std::_Exit(128 + signal);
        }
    }).detach();
}

}  // namespace velka
