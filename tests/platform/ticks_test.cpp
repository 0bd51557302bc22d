#include "platform/ticks.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

TEST(Ticks, CountSixtyASecondFromProcessStart)
{
    const double secondsBefore = platform::MonotonicSeconds();
    const uint32_t first = platform::TickCount();
    EXPECT_LT(first, 60u * 60u);  // the test program started well under an hour ago
    std::this_thread::sleep_for(200ms);
    const uint32_t second = platform::TickCount();
    const double elapsed = platform::MonotonicSeconds() - secondsBefore;
    EXPECT_GE(elapsed, 0.2);
    // 200 ms is 12 ticks; the upper side allows for a slow machine.
    EXPECT_GE(second - first, 11u);
    EXPECT_LE(second - first, uint32_t(elapsed * 60.0) + 1u);
}

TEST(Ticks, ConvertToDurationsThatNeverFallShort)
{
    struct Case {
        int64_t ticks;
        std::chrono::nanoseconds expected;
    };
    const Case cases[] = {
        {0, 0ns}, {60, 1s}, {1, 16'666'667ns}, {3, 50ms}, {3600, 60s}, {-60, -1s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(platform::TicksToDuration(c.ticks), c.expected);
    }
}
