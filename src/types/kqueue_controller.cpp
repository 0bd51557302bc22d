/*
 * Pairs each watched path with a key of one shared watch queue, and turns the keys the queue
 * reports as changed into callback calls. Starting and stopping both go to the queue first and to
 * the item list second, so a listed item has a key that the queue gave out. The shared controller
 * is driven by a repeating timer on the main run loop.
 */
#include "types/kqueue_controller.h"

#include "core/error.h"
#include "core/exception_logging.h"
#include "core/throw_with_backtrace.h"
#include "platform/run_loop.h"

#include <chrono>
#include <system_error>

namespace {

constexpr std::chrono::seconds kTick{1};

// Carries over the numeric error code only; the text of the system_error is dropped.
[[noreturn]] void ThrowAsPOSIXError(const std::system_error& failure)
{
    ThrowWithBacktrace(POSIXError(failure.code().value()));
}

}  // namespace

KQueueController::KQueueController()
{
    try {
        mQueue = std::make_unique<platform::FileWatchQueue>();
    } catch (const std::system_error& failure) {
        ThrowAsPOSIXError(failure);
    }
}

void KQueueController::StartMonitoring(Utilities::FileRef file, Callback callback)
{
    auto item = std::make_shared<KQueueMonitoredItem>();
    item->path = file.GetPath();
    item->callback = std::move(callback);
    try {
        item->key = mQueue->Add(item->path);
    } catch (const std::system_error& failure) {
        ThrowAsPOSIXError(failure);
    }
    mItems.push_back(std::move(item));
}

void KQueueController::StopMonitoring(Utilities::FileRef file)
{
    StopMonitoring(file.GetPath());
}

void KQueueController::StopMonitoring(const std::string& path)
{
    for (auto it = mItems.begin(); it != mItems.end(); ++it) {
        if ((*it)->path != path) continue;
        mQueue->Remove((*it)->key);
        mItems.erase(it);
        // The erase invalidates the iterator, so the loop has to end here; a further watch of the
        // same path goes on.
        return;
    }
}

void KQueueController::ProcessEvents()
{
    for (const platform::FileWatchQueue::Key key : mQueue->TakeChanged()) {
        // The item and its callback stay alive through the call, whatever
        // the callback does to the list.
        std::shared_ptr<KQueueMonitoredItem> item;
        for (const auto& candidate : mItems) {
            if (candidate->key == key) {
                item = candidate;
                break;
            }
        }
        // A callback run earlier in this batch may have stopped this watch, so a key without an
        // item is skipped.
        if (!item || !item->callback) continue;
        const Callback callback = item->callback;
        try {
            callback();
        } catch (...) {
            LogCurrentException();
        }
    }
}

std::shared_ptr<KQueueController> GetKQueueController()
{
    static std::shared_ptr<KQueueController> shared;  // kept for the run
    if (shared) return shared;
    auto made = std::make_shared<KQueueController>();
    std::weak_ptr<KQueueController> held = made;
    platform::RunLoop::Main().addTimer(kTick, kTick, [held] {
        if (const auto controller = held.lock()) controller->ProcessEvents();
    });
    // Stored last: if adding the timer throws, shared is still empty and the next call starts
    // afresh.
    shared = std::move(made);
    return shared;
}
