/*
 * Blocks both signals and has a detached thread collect them with sigwait, which either sets a
 * flag read through stopRequested() or ends the process.
 */
#include "cli/stop_signals.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <thread>

namespace velka::cli {

namespace {

std::atomic<bool> graceful{false};
std::atomic<bool> requested{false};

sigset_t stopSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

void blockStopSignals() {
    const sigset_t set = stopSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set] {
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0) continue;
            // The exchange lets just the first graceful request pass; otherwise the exit status is
            // 128 plus the signal, 143 for SIGTERM (15).
            if (graceful && !requested.exchange(true)) continue;
            std::_Exit(128 + signal);
        }
    }).detach();
}

void setGracefulStop(bool on) { graceful = on; }

bool stopRequested() { return requested; }

}  // namespace velka::cli
