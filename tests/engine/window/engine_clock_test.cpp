// The engine's real clock on the real run loop: timers due at once run on a
// later pass in the order they were started and never after being
// cancelled; later timers still wait their time; and a window whose step
// keeps asking to run again is stepped on every pass until it stops asking.
#include "engine/window/engine_clock.h"

#include "engine/window/poll_step.h"
#include "engine/window/transfer_window.h"
#include "platform/run_loop.h"
#include "support/engine/engine_fakes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

using namespace test_support;

namespace {

class EngineClockTest : public ::testing::Test {
protected:
    void SetUp() override { InstallEngineClock(nullptr); }
    void TearDown() override { RunPendingWork(); }

    EngineClock& clock = GetEngineClock();
    std::vector<std::string> fired;
};

TEST_F(EngineClockTest, TimersDueAtOnceRunOnALaterPassInOrderUnlessCancelled)
{
    std::set<EngineClock::TimerId> ids;
    for (const char* name : {"a", "b", "c", "d"})
        ids.insert(clock.StartTimer(0, [this, name] { fired.push_back(name); }));
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_EQ(ids.count(0), 0u);
    EXPECT_TRUE(fired.empty());  // never inside StartTimer

    const auto cancelled = clock.StartTimer(0, [this] { fired.push_back("cancelled"); });
    clock.CancelTimer(cancelled);
    clock.CancelTimer(cancelled);  // twice is harmless
    RunPendingWork();
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "b", "c", "d"}));

    // A timer that has run is unknown: cancelling it changes nothing.
    for (EngineClock::TimerId id : ids) clock.CancelTimer(id);
    RunPendingWork();
    EXPECT_EQ(fired.size(), 4u);
}

TEST_F(EngineClockTest, ALaterTimerWaitsBesideTimersDueAtOnceAndCanBeCancelled)
{
    const auto later = clock.StartTimer(6, [this] { fired.push_back("later"); });  // 0.1 s
    const auto dropped = clock.StartTimer(6, [this] { fired.push_back("dropped"); });
    clock.StartTimer(0, [this] { fired.push_back("now"); });
    EXPECT_NE(later, dropped);
    clock.CancelTimer(dropped);
    RunPendingWork();
    EXPECT_EQ(fired, (std::vector<std::string>{"now"}));
    ASSERT_TRUE(platform::RunLoop::Main().runUntil([this] { return !fired.empty() && fired.back() == "later"; },
                                                   std::chrono::seconds(10)));
    // The cancelled one was due with it and would have fired in the same pass.
    RunPendingWork();
    EXPECT_EQ(fired, (std::vector<std::string>{"now", "later"}));
}

// A resting window's step asks the command queue for work; setting
// poll_again there asks for the window to be stepped again at once.
TEST_F(EngineClockTest, AStepThatAsksAgainIsSteppedOnEveryPassUntilItStops)
{
    EngineFakes fakes = InstallEngineFakes();
    InstallEngineClock(nullptr);
    TransferWindow* tw = OpenTestWindow();
    ASSERT_NE(tw, nullptr);
    RunPendingWork();
    int steps = 0;
    fakes.glue->onRunNextQueuedCommand = [&](TransferWindow* window) {
        if (window != tw) return;
        if (++steps < 50) window->poll_again = 1;
    };
    poll_soon(tw);
    EXPECT_TRUE(platform::RunLoop::Main().runUntil([&] { return steps >= 50; }, std::chrono::seconds(10)));
    RunPendingWork();  // a further request would be due on the next pass
    RunPendingWork();
    EXPECT_EQ(steps, 50);
    EXPECT_EQ(tw->wake_timer, 0u);
    fakes.glue->onRunNextQueuedCommand = nullptr;
    CloseTestWindow(tw);
    RunPendingWork();
    UninstallEngineFakes();
}

}  // namespace
