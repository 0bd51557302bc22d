// A queue of tasks run one at a time, in the order queued, on a background
// thread of its own: the trace queue, the standard-error reader and the
// delivery of asynchronous log messages each use one.
//
// The process-wide queues are never destroyed, so their threads still run
// while exit handlers wait for them. A queue that is destroyed lets its
// thread finish the tasks already queued and end. In a child made by fork()
// without exec (death tests), the first use starts a new thread, since the
// parent's does not exist there.
#pragma once

#include <functional>
#include <memory>

namespace Utilities {

class SerialQueue {
public:
    SerialQueue();
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // Queues a task and returns at once. An exception that leaves a task is
    // caught and dropped, so one failing task never stops the queue.
    void async(std::function<void()> task);

    // Runs a task on the queue and returns when it and every task queued
    // before it have finished. Called from a task of this queue, runs it at
    // once instead, since waiting there would wait for itself.
    void sync(std::function<void()> task);

    // True on the queue's own thread.
    bool isCurrent() const;

private:
    struct State;
    static std::shared_ptr<State> start();
    static void runTasks(const std::shared_ptr<State>& state);
    const std::shared_ptr<State>& state();

    std::shared_ptr<State> mState;
};

}  // namespace Utilities
