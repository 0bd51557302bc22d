#include "platform/ticks.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// The first use fixes the start, at the latest while static objects are built.
Clock::time_point ProcessStart()
{
    static const Clock::time_point start = Clock::now();
    return start;
}

[[maybe_unused]] const Clock::time_point kStartFixedAtLoad = ProcessStart();

}  // namespace

uint32_t TickCount()
{
    const auto elapsed = Clock::now() - ProcessStart();
    const auto ticks = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, kTicksPerSecond>>>(elapsed);
    return static_cast<uint32_t>(ticks.count());
}

double MonotonicSeconds()
{
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

Clock::duration TicksToDuration(int64_t ticks)
{
    return std::chrono::ceil<Clock::duration>(std::chrono::duration<int64_t, std::ratio<1, kTicksPerSecond>>(ticks));
}

}  // namespace platform
