#include "core/log_serial_queue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace Utilities {

struct SerialQueue::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    bool stopping = false;
    std::thread::id threadID;
    pid_t processID = 0;
};

void SerialQueue::runTasks(const std::shared_ptr<State>& state)
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return !state->tasks.empty() || state->stopping; });
            if (state->tasks.empty()) return;
            task = std::move(state->tasks.front());
            state->tasks.pop_front();
        }
        try {
            task();
        } catch (...) {
            // A task reports its own failures; the queue must go on.
        }
    }
}

SerialQueue::SerialQueue()
    : mState(start())
{
}

std::shared_ptr<SerialQueue::State> SerialQueue::start()
{
    auto state = std::make_shared<State>();
    state->processID = ::getpid();
    // The thread holds the state, so it may outlive the queue object; it is
    // detached because process-wide queues must keep running through exit.
    std::thread thread([state] { runTasks(state); });
    state->threadID = thread.get_id();
    thread.detach();
    return state;
}

const std::shared_ptr<SerialQueue::State>& SerialQueue::state()
{
    // The tasks a forked child inherited are its parent's to run.
    if (mState->processID != ::getpid()) mState = start();
    return mState;
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(mState->mutex);
        mState->stopping = true;
    }
    mState->wake.notify_one();
}

void SerialQueue::async(std::function<void()> task)
{
    const auto& current = state();
    {
        std::lock_guard lock(current->mutex);
        current->tasks.push_back(std::move(task));
    }
    current->wake.notify_one();
}

void SerialQueue::sync(std::function<void()> task)
{
    if (isCurrent()) {
        task();
        return;
    }
    struct Completion {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
    };
    auto completion = std::make_shared<Completion>();
    async([task = std::move(task), completion] {
        struct Signal {
            Completion& completion;
            ~Signal()
            {
                std::lock_guard lock(completion.mutex);
                completion.finished = true;
                completion.done.notify_all();
            }
        } signal{*completion};
        task();
    });
    std::unique_lock lock(completion->mutex);
    completion->done.wait(lock, [&] { return completion->finished; });
}

bool SerialQueue::isCurrent() const
{
    return std::this_thread::get_id() == mState->threadID;
}

}  // namespace Utilities
