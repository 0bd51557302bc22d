// The idle lock over a real message bus: a private bus daemon stands in for
// the system bus and a small service on it for the login manager, so the
// test sees the Inhibit call's arguments and when the lock's descriptor is
// closed.
#include "platform/idle_inhibitor.h"
#include "peers/child_process.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// GDBus checks incoming calls against this description, so HandleCall can count on four strings.
// The result of type h is not a descriptor but an index into the descriptor list sent with the
// reply.
constexpr char kIntrospection[] =
    "<node><interface name='org.freedesktop.login1.Manager'><method name='Inhibit'>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='h' direction='out'/></method></interface></node>";

// The login manager's Inhibit on the bus: each call hands out the write
// end of a pipe and keeps the read end, which reports a hang-up once the
// caller gives the lock back.
class FakeLoginManager {
public:
    explicit FakeLoginManager(std::string address) : mAddress(std::move(address)), mThread([this] { Run(); }) {}
    ~FakeLoginManager()
    {
        // The order matters: the flag is set first, then the wake-up ends an iteration that may be
        // blocking, and the loop sees the flag. The read ends are closed only after the join, when
        // the bus thread can no longer add to them.
        mStopping = true;
        if (mContext != nullptr) g_main_context_wakeup(mContext);
        mThread.join();
        for (int fd : mLocks) ::close(fd);
    }
    bool WaitUntilReady()
    {
        // Waits up to 500 times 10 ms, about five seconds, but gives up early when the bus thread
        // reports failure.
        for (int i = 0; i < 500 && !mReady && !mFailed; ++i) std::this_thread::sleep_for(10ms);
        return mReady;
    }
    // The arguments of the calls so far and the read ends of their locks.
    std::vector<std::string> Calls()
    {
        // The bus thread appends to the list, so callers get a copy made under the mutex.
        std::lock_guard lock(mMutex);
        return mCalls;
    }
    int Lock(size_t index)
    {
        std::lock_guard lock(mMutex);
        // An index without a lock gives -1. poll ignores negative descriptors, so HungUp then
        // answers false.
        return index < mLocks.size() ? mLocks[index] : -1;
    }

private:
    static void HandleCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self)
    {
        auto* manager = static_cast<FakeLoginManager*>(self);
        const gchar *what, *who, *why, *mode;
        // The & in the format makes the pointers borrow from parameters: they are not freed here,
        // and the text is copied into a string below.
        g_variant_get(parameters, "(&s&s&s&s)", &what, &who, &why, &mode);
        int ends[2];
        if (::pipe(ends) != 0) return;
        GUnixFDList* descriptors = g_unix_fd_list_new();
        // The list keeps its own duplicate of the write end, so ours must be closed as well. A
        // write end left open in this process would keep the read end from ever reporting a
        // hang-up.
        const gint index = g_unix_fd_list_append(descriptors, ends[1], nullptr);
        ::close(ends[1]);
        {
            // Both lists grow under one lock, so call n and lock n belong together. This happens
            // before the reply, so a caller that has its descriptor is already on record.
            std::lock_guard lock(manager->mMutex);
            manager->mCalls.push_back(std::string(what) + "|" + who + "|" + why + "|" + mode);
            manager->mLocks.push_back(ends[0]);
        }
        g_dbus_method_invocation_return_value_with_unix_fd_list(invocation, g_variant_new("(h)", index), descriptors);
        g_object_unref(descriptors);
    }

    void Run()
    {
        mContext = g_main_context_new();
        // GDBus delivers method calls to the context that is the thread's default when the object
        // is registered, so this must come first for HandleCall to run on this thread.
        g_main_context_push_thread_default(mContext);
        GError* error = nullptr;
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            mAddress.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (bus != nullptr) {
            GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
            static const GDBusInterfaceVTable vtable = {HandleCall, nullptr, nullptr, {}};
            // The object is registered before the name is requested, so nobody can reach the name
            // while there is no object behind it.
            g_dbus_connection_register_object(bus, "/org/freedesktop/login1", node->interfaces[0], &vtable, this,
                                              nullptr, nullptr);
            GVariant* reply = g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.freedesktop.login1", 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                nullptr);
            if (reply != nullptr) {
                g_variant_unref(reply);
                mReady = true;
            }
            while (!mStopping) g_main_context_iteration(mContext, TRUE);
            g_dbus_node_info_unref(node);
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        if (error != nullptr) g_error_free(error);
        // Without a connection the loop above is skipped and this ends WaitUntilReady early. After
        // a normal run mReady is set, so it stays false.
        mFailed = !mReady;
        g_main_context_pop_thread_default(mContext);
    }

    std::string mAddress;
    std::atomic<bool> mStopping{false};
    std::atomic<bool> mReady{false};
    std::atomic<bool> mFailed{false};
    // Set by the bus thread and read by the destructor, which may run before the context exists;
    // hence the null check there.
    std::atomic<GMainContext*> mContext{nullptr};
    std::mutex mMutex;
    std::vector<std::string> mCalls;
    std::vector<int> mLocks;
    // Declared last because members are initialized in this order: the thread starts using the
    // others at once, so they must exist already.
    std::thread mThread;
};

bool HungUp(int fd)
{
    // The zero timeout makes this a check without waiting. POLLHUP is reported without being asked
    // for, once the last write end of the pipe is closed.
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLHUP) != 0;
}

template <class Predicate>
bool WaitFor(Predicate done)
{
    for (int i = 0; i < 500; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(10ms);
    }
    // One last look after the final sleep, so a condition met during it still counts.
    return done();
}

TEST(LoginManagerLock, TakesTheIdleLockAndGivesItBackByClosingItsDescriptor)
{
    const std::filesystem::path daemon = "/usr/bin/dbus-daemon";
    ASSERT_TRUE(std::filesystem::exists(daemon)) << "needs the message bus: apt-get install dbus";
    // A socket's path must stay short; the scratch folders are too deep.
    char pattern[] = "/tmp/ludra-bus-XXXXXX";
    // mkdtemp writes the chosen name over the X's, which is why pattern is a writable array and is
    // read again afterwards.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    // Declared before the bus and therefore destroyed after it, also when an assertion returns
    // early, so the folder outlives the object that runs the daemon in it.
    struct RemoveFolder {
        std::filesystem::path path;
        ~RemoveFolder() { std::filesystem::remove_all(path); }
    } removeFolder{folder};
    const std::string address = "unix:path=" + (folder / "system_bus_socket").string();
    test_peers::ChildProcess bus;
    // With --nofork the daemon remains the process that was started, not a detached child of it.
    // The session configuration lets an ordinary user own the login manager's name, which the
    // system one normally refuses.
    ASSERT_EQ(bus.start({daemon.string(), "--session", "--nofork", "--address=" + address}, folder, folder / "bus.log"),
              "");
    // The daemon creates its socket some time after it starts, and connecting before that would
    // fail.
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(folder / "system_bus_socket"); }));
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);

    FakeLoginManager manager(address);
    // The name must be owned before the inhibitor makes its call, or there would be nobody to
    // answer it.
    ASSERT_TRUE(manager.WaitUntilReady());
    auto inhibitor = platform::MakeLoginManagerIdleInhibitor("Ludra", "A file transfer is in progress");
    inhibitor->Acquire();
    inhibitor->Acquire();  // held already: no second lock
    ASSERT_TRUE(WaitFor([&] { return manager.Calls().size() == 1; }));
    EXPECT_EQ(manager.Calls()[0], "idle|Ludra|A file transfer is in progress|block");
    // The pause gives a descriptor that was dropped too early time to show up as a hang-up.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(HungUp(manager.Lock(0)));

    inhibitor->Release();
    EXPECT_TRUE(WaitFor([&] { return HungUp(manager.Lock(0)); }));
    // After a release the next Acquire makes a new call and gets a new pipe, found at index 1.
    inhibitor->Acquire();
    ASSERT_TRUE(WaitFor([&] { return manager.Calls().size() == 2; }));
    inhibitor.reset();  // the lock goes back with the object
    EXPECT_TRUE(WaitFor([&] { return HungUp(manager.Lock(1)); }));
    // Giving a lock back only closes its descriptor, so neither release added a call.
    EXPECT_EQ(manager.Calls().size(), 2u);
}

}  // namespace
