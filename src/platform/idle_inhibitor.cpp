/*
 * Turns Acquire and Release calls into a queue of booleans that one worker thread works off, so
 * callers hold the mutex just long enough to add an entry. The worker holds the login manager's
 * lock as an open file descriptor: taking it is a D-Bus call, giving it back is a close. mMutex
 * guards the queue and the stop flag, while the bus connection and the descriptor need no guard
 * because they stay with the worker until it is joined.
 */
#include "platform/idle_inhibitor.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace platform {
namespace {

// A call to the login manager may wait for the bus, so none runs on the
// caller's thread: a worker takes the requests in order.
class LoginManagerIdleInhibitor final : public IdleInhibitor {
public:
    LoginManagerIdleInhibitor(std::string who, std::string why)
        : mWho(std::move(who)), mWhy(std::move(why)), mWorker([this] { Work(); })
    {
    }

    // Requests still queued are dropped, since Work checks the stop flag first. The join waits for
    // a bus call in progress, and only after it may mLock and mBus be touched here.
    ~LoginManagerIdleInhibitor() override
    {
        {
            std::lock_guard lock(mMutex);
            mStopping = true;
        }
        mWake.notify_one();
        mWorker.join();
        if (mLock >= 0) ::close(mLock);
        if (mBus != nullptr) g_object_unref(mBus);
    }

    void Acquire() override { Ask(true); }
    void Release() override { Ask(false); }

private:
    void Ask(bool acquire)
    {
        {
            std::lock_guard lock(mMutex);
            mRequests.push_back(acquire);
        }
        mWake.notify_one();
    }

    void Work()
    {
        for (;;) {
            bool acquire = false;
            {
                std::unique_lock lock(mMutex);
                mWake.wait(lock, [this] { return mStopping || !mRequests.empty(); });
                if (mStopping) return;
                acquire = mRequests.front();
                mRequests.pop_front();
            }
            // Requests are not counted: after Acquire, Acquire, Release the second Acquire finds
            // mLock set and does nothing, and the one Release frees it. A failed TakeLock leaves
            // -1, so a later Acquire tries again.
            if (acquire && mLock < 0) {
                mLock = TakeLock();
            } else if (!acquire && mLock >= 0) {
                ::close(mLock);  // closing the descriptor gives the lock back
                mLock = -1;
            }
        }
    }

    // The lock's descriptor; -1 when there is no bus or the call failed.
    int TakeLock()
    {
        if (mBus == nullptr) {
            mBus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
            if (mBus == nullptr) return -1;
        }
        GUnixFDList* descriptors = nullptr;
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
            mBus, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "Inhibit",
            g_variant_new("(ssss)", "idle", mWho.c_str(), mWhy.c_str(), "block"), G_VARIANT_TYPE("(h)"),
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &descriptors, nullptr, &error);
        int lock = -1;
        if (reply != nullptr) {
            gint32 index = -1;
            g_variant_get(reply, "(h)", &index);
            // The reply carries an index into the descriptor list, not a descriptor.
            // g_unix_fd_list_get returns a duplicate that the caller owns, so it outlives the list
            // released below.
            if (descriptors != nullptr) lock = g_unix_fd_list_get(descriptors, index, nullptr);
            g_variant_unref(reply);
        }
        if (descriptors != nullptr) g_object_unref(descriptors);
        if (error != nullptr) g_error_free(error);
        return lock;
    }

    const std::string mWho;
    const std::string mWhy;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<bool> mRequests;
    bool mStopping = false;
    // Touched by the worker only (and by the destructor after the join).
    GDBusConnection* mBus = nullptr;
    int mLock = -1;
    // Declared last so that the mutex, queue and flags are constructed before the thread starts
    // using them.
    std::thread mWorker;
};

}  // namespace

std::unique_ptr<IdleInhibitor> MakeLoginManagerIdleInhibitor(std::string who, std::string why)
{
    return std::make_unique<LoginManagerIdleInhibitor>(std::move(who), std::move(why));
}

}  // namespace platform
