/*
 * Keeps the time of the latest beat in one atomic number, taken from the steady clock so that
 * changes of the system time cannot distort a measured interval.
 */
#include "util/progress_beat.h"

#include <atomic>
#include <chrono>

namespace velka {

namespace {
// Relaxed order is enough, as no other data is published with it.
std::atomic<std::int64_t> lastBeat{0};
}  // namespace

std::int64_t monotonicNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void progressBeat() { lastBeat.store(monotonicNowMs(), std::memory_order_relaxed); }

std::int64_t lastProgressBeatMs() { return lastBeat.load(std::memory_order_relaxed); }

}  // namespace velka
