/*
 * Ties a controller's lifetime to its run loop timer: Start makes the object hold itself, each
 * tick goes through fire, and stop cancels the timer and lets go.
 */
#include "ui/shell/timer_controller.h"

#include "core/exception_logging.h"

#include <chrono>

std::shared_ptr<TimerController> TimerController::Start(double intervalSeconds, std::function<void()> callback)
{
    std::shared_ptr<TimerController> controller(new TimerController(std::move(callback)));
    // Zero, negative and NaN intervals all fail the comparison and become one millisecond.
    const auto interval = std::chrono::duration_cast<platform::RunLoop::Duration>(
        std::chrono::duration<double>(intervalSeconds > 0 ? intervalSeconds : 0.001));
    std::weak_ptr<TimerController> weak = controller;
    // The weak capture leaves mSelf as the timer's only lasting hold. The locked copy keeps the
    // object and its callback alive through a tick in which the callback itself calls stop.
    controller->mTimer = platform::RunLoop::Main().addTimer(interval, interval, [weak] {
        if (std::shared_ptr<TimerController> self = weak.lock()) self->fire();
    });
    controller->mSelf = controller;
    return controller;
}

TimerController::~TimerController()
{
    if (mTimer != 0) platform::RunLoop::Main().cancelTimer(mTimer);
}

void TimerController::fire()
{
    if (mTimer == 0 || !mCallback) return;
    try {
        mCallback();
    } catch (...) {
        LogCurrentException();
    }
}

void TimerController::stop()
{
    if (mTimer == 0) return;
    platform::RunLoop::Main().cancelTimer(mTimer);
    // Cleared before the hold goes, so the destructor does not cancel the same timer again.
    mTimer = 0;
    // The last line that may touch this object: the hold may be the last.
    std::shared_ptr<TimerController> self = std::move(mSelf);
}
