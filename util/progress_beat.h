// A process-wide sign of life: the time of the last step of work (a database call answered, a
// turn of the event loop). A watchdog thread reads it to tell a program that works, however
// long its run, from one stuck in a call that never returns. Lock-free; never raises.
#pragma once

#include <cstdint>

namespace velka {

// Notes that work went on now.
void progressBeat();
// Milliseconds on the monotonic clock at the last beat (0: none yet).
std::int64_t lastProgressBeatMs();
// Milliseconds on the same clock now.
std::int64_t monotonicNowMs();

}  // namespace velka
