#include "core/log_object.h"

#include "core/log_serial_queue.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Utilities {

struct Log::State {
    std::mutex mutex;
    std::vector<std::shared_ptr<Logger>> loggers;

    void deliver(const LogMessage& message)
    {
        std::lock_guard lock(mutex);
        for (const auto& logger : loggers) logger->logMessage(message);
    }
};

namespace {

// One delivery queue for the asynchronous messages of every log, so that
// they are written in the order logged. Never destroyed.
SerialQueue& DeliveryQueue()
{
    static SerialQueue* queue = new SerialQueue;
    return *queue;
}

}  // namespace

Log& Log::shared()
{
    static Log* log = new Log;
    return *log;
}

Log::Log()
    : mState(std::make_shared<State>())
{
}

void Log::addLogger(std::shared_ptr<Logger> logger)
{
    if (!logger) return;
    std::lock_guard lock(mState->mutex);
    mState->loggers.push_back(std::move(logger));
}

void Log::removeLogger(const std::shared_ptr<Logger>& logger)
{
    std::lock_guard lock(mState->mutex);
    std::erase(mState->loggers, logger);
}

void Log::log(LogFlag flag, std::string text, bool async, std::source_location where)
{
    LogMessage message;
    message.flag = flag;
    message.text = std::move(text);
    message.file = where.file_name();
    message.function = where.function_name();
    message.line = where.line();
    message.timestamp = std::chrono::system_clock::now();
    log(std::move(message), async);
}

void Log::log(LogMessage message, bool async)
{
    if (!async) {
        mState->deliver(message);
        return;
    }
    // The task holds the state, so a log may go away with messages queued.
    DeliveryQueue().async([state = mState, message = std::move(message)] { state->deliver(message); });
}

void Log::logAll(std::vector<LogMessage> messages, bool async)
{
    if (messages.empty()) return;
    if (!async) {
        for (const LogMessage& message : messages) mState->deliver(message);
        return;
    }
    // One message's failure is dropped as a task's would be; the rest go on.
    DeliveryQueue().async([state = mState, messages = std::move(messages)] {
        for (const LogMessage& message : messages) {
            try {
                state->deliver(message);
            } catch (...) {
            }
        }
    });
}

void Log::flush()
{
    DeliveryQueue().sync([] {});
}

}  // namespace Utilities
