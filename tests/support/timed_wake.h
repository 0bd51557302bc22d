// The test drivers' stand-in for an engine's wake-up at a tick: the flag is
// set at that tick by a timer of the main run loop, at once when the tick
// has come.
#pragma once

#include "platform/run_loop.h"
#include "platform/ticks.h"

#include <cstdint>

namespace test_support {

inline void SetFlagAtTick(bool& flag, uint32_t tick)
{
    const int32_t wait = int32_t(tick - platform::TickCount());
    if (wait <= 0) {
        flag = true;
        return;
    }
    platform::RunLoop::Main().addTimer(platform::TicksToDuration(wait), platform::RunLoop::Duration::zero(),
                                       [&flag] { flag = true; });
}

}  // namespace test_support
