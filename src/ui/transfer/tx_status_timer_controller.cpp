/*
 * Keeps one timer slot on the main run loop. Arming goes through Arm, which cancels what is
 * pending before it adds a timer, and firing goes through Fired, which calls the refresh.
 */
#include "ui/transfer/tx_status_timer_controller.h"

#include <chrono>

namespace {

platform::RunLoop::Duration Seconds(double seconds)
{
    return std::chrono::duration_cast<platform::RunLoop::Duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

TxStatusTimerController::TxStatusTimerController(std::function<void()> updateStatus)
    : mUpdateStatus(std::move(updateStatus))
{
}

TxStatusTimerController::~TxStatusTimerController() { Invalidate(); }

void TxStatusTimerController::UpdateStatusPeriodically()
{
    Arm(kPeriodSeconds, kPeriodSeconds);
    // Set after Arm, whose call to Invalidate resets the mode to None.
    mArmed = Armed::Periodically;
}

void TxStatusTimerController::UpdateStatusIn(double seconds)
{
    // The negated test also turns NaN into 0.
    if (!(seconds > 0.0)) seconds = 0.0;
    Arm(seconds, 0.0);
    mArmed = Armed::Once;
    mOnceDelay = seconds;
}

void TxStatusTimerController::Invalidate()
{
    if (mTimer != 0) platform::RunLoop::Main().cancelTimer(mTimer);
    mTimer = 0;
    mArmed = Armed::None;
}

void TxStatusTimerController::Arm(double delay, double interval)
{
    Invalidate();
    mTimer = platform::RunLoop::Main().addTimer(Seconds(delay), Seconds(interval), [this] { Fired(); });
    ++mTimersArmed;
}

void TxStatusTimerController::Fired()
{
    // A fired one-shot timer is spent; the refresh arms the next one.
    if (mArmed == Armed::Once) {
        // Cleared before the callback runs; done afterwards, it would cancel a timer the callback
        // had just armed.
        platform::RunLoop::Main().cancelTimer(mTimer);
        mTimer = 0;
        mArmed = Armed::None;
    }
    if (mUpdateStatus) mUpdateStatus();
}
