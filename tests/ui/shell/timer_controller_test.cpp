// The repeating timer of the main run loop: it runs its callback again and
// again until stop, keeps running when its owner lets go of it, and stop
// is harmless twice.
#include "platform/run_loop.h"
#include "ui/shell/timer_controller.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

TEST(TimerController, RunsUntilStoppedEvenWhenTheOwnerLetsGo)
{
    int fired = 0;
    std::weak_ptr<TimerController> watched;
    {
        std::shared_ptr<TimerController> timer = TimerController::Start(0.01, [&fired] { ++fired; });
        watched = timer;
    }
    ASSERT_TRUE(platform::RunLoop::Main().runUntil([&] { return fired >= 3; }, 30s));
    std::shared_ptr<TimerController> timer = watched.lock();
    ASSERT_NE(timer, nullptr) << "the running timer keeps its controller";
    timer->stop();
    timer->stop();
    EXPECT_FALSE(timer->isRunning());
    const int stoppedAt = fired;
    // A later timer's firing shows that time has passed for the stopped one.
    bool later = false;
    std::shared_ptr<TimerController> other = TimerController::Start(0.05, [&later] { later = true; });
    ASSERT_TRUE(platform::RunLoop::Main().runUntil([&] { return later; }, 30s));
    other->stop();
    EXPECT_EQ(fired, stoppedAt);
    timer.reset();
    EXPECT_TRUE(watched.expired()) << "a stopped timer no longer holds its controller";
}

TEST(TimerController, AStopFromItsOwnCallbackEndsIt)
{
    int fired = 0;
    std::shared_ptr<TimerController> timer;
    timer = TimerController::Start(0.01, [&] {
        ++fired;
        timer->stop();
    });
    ASSERT_TRUE(platform::RunLoop::Main().runUntil([&] { return fired >= 1; }, 30s));
    bool later = false;
    std::shared_ptr<TimerController> other = TimerController::Start(0.05, [&later] { later = true; });
    ASSERT_TRUE(platform::RunLoop::Main().runUntil([&] { return later; }, 30s));
    other->stop();
    EXPECT_EQ(fired, 1);
}

}  // namespace
