// Time as the engine sees it: the tick count (60 a second) and one-shot
// timers measured in ticks. The default reads the process's monotonic tick
// count and arms timers on the main run loop; tests install a clock they
// move by hand, so that minutes of idle time pass at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class EngineClock {
public:
    using TimerId = uint64_t;  // never 0

    virtual ~EngineClock() = default;
    virtual uint32_t Ticks();
    // Runs `callback` once, `ticks` from now, on the main run loop.
    virtual TimerId StartTimer(uint32_t ticks, std::function<void()> callback);
    // A timer that has fired or is unknown is ignored.
    virtual void CancelTimer(TimerId timer);
};

void InstallEngineClock(std::unique_ptr<EngineClock> clock);
EngineClock& GetEngineClock();

// The engine's TickCount.
inline uint32_t EngineTickCount() { return GetEngineClock().Ticks(); }
