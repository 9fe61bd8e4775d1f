/*
 * Shares two atomic flags between the stop-signal callback and the rest of the program; the
 * exchange makes the callback return true for just the first signal in graceful mode, and nothing
 * here resets the request.
 */
#include "cli/graceful_stop.h"

#include "util/stop_signals.h"

#include <atomic>

namespace velka::cli {

namespace {

std::atomic<bool> graceful{false};
std::atomic<bool> requested{false};

}  // namespace

void answerStopSignals() {
    velka::answerStopSignals([](int) { return graceful && !requested.exchange(true); });
}

void setGracefulStop(bool on) { graceful = on; }

bool stopRequested() { return requested; }

}  // namespace velka::cli
