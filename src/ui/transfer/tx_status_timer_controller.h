// The timer of one window's transfer-status display: at most one timer of
// the main run loop at a time, either a one-shot refresh after a delay or
// the repeating refresh of 0.125 second that keeps a remaining time
// moving. Arming a timer replaces the one before. When a timer fires it
// runs the refresh, which decides the next timer itself.
#pragma once

#include "platform/run_loop.h"

#include <functional>

class TxStatusTimerController {
public:
    enum class Armed { None, Once, Periodically };
    static constexpr double kPeriodSeconds = 0.125;

    // `updateStatus` is the timer's action; it must not throw.
    explicit TxStatusTimerController(std::function<void()> updateStatus);
    ~TxStatusTimerController();
    TxStatusTimerController(const TxStatusTimerController&) = delete;
    TxStatusTimerController& operator=(const TxStatusTimerController&) = delete;

    void UpdateStatusPeriodically();
    void UpdateStatusIn(double seconds);
    void UpdateStatusNow() { UpdateStatusIn(0.0); }
    void UpdateStatusNever() { Invalidate(); }
    void Invalidate();

    // What is armed now, the delay of the one-shot timer, and how many
    // timers have been armed since creation.
    Armed CurrentTimer() const { return mArmed; }
    double OnceDelay() const { return mOnceDelay; }
    unsigned TimersArmed() const { return mTimersArmed; }

private:
    void Arm(double delay, double interval);
    void Fired();

    std::function<void()> mUpdateStatus;
    platform::RunLoop::TimerId mTimer = 0;
    Armed mArmed = Armed::None;
    double mOnceDelay = 0.0;
    unsigned mTimersArmed = 0;
};
