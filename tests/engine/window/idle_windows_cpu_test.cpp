// Ten idle connected windows on the real clock and the real run loop: over
// 30 seconds none of them is stepped and the process uses no CPU, as an
// idle window only wakes for its keep-alive.
#include "engine/window/engine_clock.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "platform/run_loop.h"
#include "support/engine/engine_fakes.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

using namespace test_support;

namespace {

// User and system time of this process, in clock ticks, from /proc.
long ProcessCPUTicks()
{
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    // The command name may hold spaces; the fields after it are plain.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long utime = 0;
    long stime = 0;
    for (int n = 3; fields >> field; ++n) {
        if (n == 14) utime = std::stol(field);
        if (n == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return utime + stime;
}

TEST(IdleWindows, TenIdleWindowsUseNoCPUFor30Seconds)
{
    InstallEngineFakes();
    InstallEngineClock(nullptr);  // the real clock and run-loop timers
    TransferWindow* windows[10];
    for (TransferWindow*& tw : windows) {
        tw = OpenTestWindow();
        ConnectTestWindow(tw);
    }
    RunPendingWork();
    for (TransferWindow* tw : windows) ASSERT_EQ(tw->ludra_state, WindowState::IDLE);
    const size_t stepsBefore = EngineCallsStartingWith("ftp_connection_lost").size();

    const long before = ProcessCPUTicks();
    platform::RunLoop::Main().runUntil([] { return false; }, std::chrono::seconds(30));
    const long used = ProcessCPUTicks() - before;

    EXPECT_EQ(EngineCallsStartingWith("ftp_connection_lost").size(), stepsBefore);
    // A few ticks of slack for the loop's own wake-up at the end.
    EXPECT_LE(used, 3) << "CPU ticks of " << sysconf(_SC_CLK_TCK) << " a second";
    for (TransferWindow* tw : windows) CloseTestWindow(tw);
    UninstallEngineFakes();
}

}  // namespace
