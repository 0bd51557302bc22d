// The login manager's idle lock where the system bus does not answer: a
// socket at the bus's address takes the connection and says nothing. Taking
// and giving back the lock go on while the object's worker waits for the
// bus, and once the bus is gone the object goes away.
#include "platform/idle_inhibitor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <filesystem>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(IdleInhibitor, WithoutAnAnsweringSystemBusTheLockNeverWaitsAndGoesAwayCleanly)
{
    // A socket's path must stay short; the scratch folders are too deep.
    char pattern[] = "/tmp/ludra-bus-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path socketPath = fs::path(pattern) / "system_bus_socket";
    struct RemoveFolder {
        fs::path path;
        ~RemoveFolder() { fs::remove_all(path); }
    } removeFolder{pattern};
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.string().copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + socketPath.string()).c_str(), 1);

    auto inhibitor = platform::MakeLoginManagerIdleInhibitor("Ludra", "A file transfer is in progress");
    // The caller's thread: a wait for the bus there shows as calls that
    // have not returned.
    auto calls = std::async(std::launch::async, [&] {
        inhibitor->Acquire();
        inhibitor->Release();
        inhibitor->Acquire();
        inhibitor->Release();
    });
    // The bus is asked, and never answers...
    pollfd incoming{listener, POLLIN, 0};
    ASSERT_EQ(::poll(&incoming, 1, 10000), 1) << "the lock never asked the bus";
    const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(connection, 0);
    // ...while the calls have returned.
    EXPECT_EQ(calls.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the caller waited for the bus";
    // The bus goes away: the worker's wait fails, and the object goes.
    ::close(connection);
    ::close(listener);
    calls.wait();
    auto gone = std::async(std::launch::async, [&] { inhibitor.reset(); });
    EXPECT_EQ(gone.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the worker never ended";
}

}  // namespace
