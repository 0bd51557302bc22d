// A repeating timer of the main run loop that runs a callback at a fixed
// interval until stop. A running timer keeps its controller alive, so an
// owner that drops its reference without stop still sees the callback run:
// owners call stop when they are done.
#pragma once

#include "platform/run_loop.h"

#include <functional>
#include <memory>

class TimerController : public std::enable_shared_from_this<TimerController> {
public:
    // Schedules the repeating timer on the current thread's run loop (the
    // main loop: every user is on the main thread).
    static std::shared_ptr<TimerController> Start(double intervalSeconds, std::function<void()> callback);
    ~TimerController();
    TimerController(const TimerController&) = delete;
    TimerController& operator=(const TimerController&) = delete;

    // Invalidates the timer: the callback never runs again. A second call
    // does nothing.
    void stop();
    bool isRunning() const { return mTimer != 0; }

private:
    explicit TimerController(std::function<void()> callback) : mCallback(std::move(callback)) {}
    void fire();

    std::function<void()> mCallback;
    platform::RunLoop::TimerId mTimer = 0;
    // The timer's hold on the controller, released by stop.
    std::shared_ptr<TimerController> mSelf;
};
