// Time as the engine counts it: ticks of 1/60 second since the process
// started, and monotonic time. Both come from CLOCK_MONOTONIC, so changes of
// the wall clock never move them.
#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

inline constexpr int kTicksPerSecond = 60;

// Ticks since the process started; unsigned 32-bit arithmetic, as the engine
// compares ticks (wraps after about 2.3 years).
uint32_t TickCount();
// Monotonic seconds since an arbitrary fixed point.
double MonotonicSeconds();
// A number of ticks as a duration, rounded up to the next nanosecond so that
// a wait of that length never ends before the tick count has moved on.
std::chrono::steady_clock::duration TicksToDuration(int64_t ticks);

}  // namespace platform
