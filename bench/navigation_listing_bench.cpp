// A folder of 100,000 files on sshd, listed by a fresh transfer window and
// by curl and OpenSSH sftp, in rotating rounds on the same server. Every
// client is timed from its start: the window from its connection on
// (connect and login included), the peers from process start to exit; CPU
// counts each client's ssh (the window's ssh child, sftp's ssh; curl has
// none, and libssh2 picks its own cipher, so its row is marked). Every run
// is checked: the window ends without an error and holds every entry, a
// peer exits with 0 and printed every name. For the window it also reports
// the median time of the connection alone, the time its run-loop passes
// take while the listing is read (the rest is waiting for the server), and
// the longest of them (an upper bound on the longest poll step, which must
// stay under 300 ms). The transcript goes to the application's own hidden
// transcript window (offscreen), as a user's listing does, and Qt's events
// are handled after every pass of the loop, as the application does.
// Run by hand as root (sshd switches to the login's account):
//   build/bench/navigation_listing_bench
#include "../tests/ui/ui_test_support.h"

#include "engine/walk/dir_stack.h"
#include "engine/window/poll_step.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "peers/sshd_server.h"
#include "platform/run_loop.h"
#include "support/engine/engine_fakes.h"
#include "support/engine/sftp_window.h"
#include "support/test_home.h"
#include "peer_bench_support.h"
#include "window_bench_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace peer_bench;

namespace {

constexpr int kEntries = 100000;
constexpr int kRounds = 5;
constexpr const char* kTiming = "all timed from process start or connection to the whole listing";

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

void MakeEntries(const fs::path& folder)
{
    char name[32];
    for (int index = 0; index < kEntries; ++index) {
        std::snprintf(name, sizeof name, "file-%06d.txt", index);
        const int fd = ::open((folder / name).c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) ::close(fd);
    }
}

// Runs the main loop until the window rests, timing every pass that ran
// work (not the waits between them): the longest into `longest` (ms), their
// sum into `busy` (s); false after 120 s.
bool RunUntilIdle(TransferWindow* tw, double& longest, double& busy)
{
    platform::RunLoop& loop = platform::RunLoop::Main();
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    while (tw->ludra_state != WindowState::IDLE) {
        if (Clock::now() > deadline) return false;
        const auto before = Clock::now();
        if (loop.dispatchPending() > 0) {
            QCoreApplication::processEvents();
            const double pass = Seconds(Clock::now() - before);
            longest = std::max(longest, pass * 1000);
            busy += pass;
            continue;
        }
        // Nothing ran, so nothing was posted either: wait for the next event.
        pollfd ready{loop.descriptor(), POLLIN, 0};
        ::poll(&ready, 1, 100);
    }
    return true;
}

// The lines of a peer's output that name one of the entries.
int NamedEntries(const fs::path& output)
{
    const auto counted = test_support::RunCommand("grep -c 'file-[0-9]*\\.txt' " + Quote(output.string()));
    return counted.status == 0 ? std::atoi(counted.output.c_str()) : 0;
}

class NavigationListing : public ::testing::Test {
protected:
    test_peers::SshdServer server;
    fs::path scratch;
    std::vector<double> connectSeconds;
    std::vector<double> listingBusySeconds;  // the loop's passes while listing, without its waits
    double longestPassMs = 0;

    void SetUp() override
    {
        scratch = test_support::MakeScratchFolder("listing");
        MakeEntries(server.userRoot());
        ASSERT_TRUE(server.start());
        ui_test::EnsureApplication();
        test_support::InstallEngineFakes();  // headless services in place of the windows', but for the text windows
        InstallTextWindows(std::make_shared<QtTextWindows>());
        InstallEngineClock(nullptr);  // real ticks: the 15-tick budget counts
    }
    void TearDown() override { test_support::UninstallEngineFakes(); }

    // A fresh window connects and lists the folder; the run succeeds when it
    // rests without an error and holds every entry.
    Sample Ludra()
    {
        TransferWindow* tw = test_support::OpenTestWindow();
        if (tw == nullptr) return {};
        test_support::EngineCalls().clear();
        const double cpuBefore = CpuSeconds(RUSAGE_SELF);
        const auto start = Clock::now();
        Sample sample;
        sample.ok = bool(test_support::ConnectSFTPWindow(tw, server.clientOptions(), server.host(), server.port(),
                                                         server.login()));
        connectSeconds.push_back(Seconds(Clock::now() - start));
        if (sample.ok) {
            tw->work_dir_valid = true;
            SetTextField(tw->work_dir, server.userRoot().string());
            invalidate_file_list(tw);
            set_state(tw, WindowState::GETTING_LIST);
            poll_soon(tw);
            double busy = 0;
            sample.ok = RunUntilIdle(tw, longestPassMs, busy) && WindowReportedNoError();
            listingBusySeconds.push_back(busy);
        }
        sample.seconds = Seconds(Clock::now() - start);
        const pid_t child = tw->protocol ? tw->protocol->ftp_child_pid() : 0;
        sample.cpu = CpuSeconds(RUSAGE_SELF) - cpuBefore + (child > 0 ? ProcessCpuSeconds(child) : 0);
        sample.ok = sample.ok && tw->file_list != nullptr && tw->file_list->Count() == kEntries;
        test_support::CloseTestWindow(tw);
        test_support::RunPendingWork();
        return sample;
    }
    // A peer's command line, its output kept to count the names it printed.
    Sample Peer(const std::string& commandLine)
    {
        const fs::path output = scratch / "peer-output";
        // TimedCommand sends the group's output to /dev/null; the command's own goes to the file.
        return TimedCommand("{ " + commandLine + " >" + Quote(output.string()) + "; }",
                            [&] { return NamedEntries(output) == kEntries; });
    }
};

TEST_F(NavigationListing, HundredThousandEntries)
{
    const std::string folder = server.userRoot().string();
    const fs::path batch = scratch / "list.batch";
    test_support::WriteFile(batch, "ls -l " + folder + "\n");
    const std::string key = Quote(server.userKeyFile().string());
    const std::vector<Client> clients = {
        {"Ludra window", nullptr, [&] { return Ludra(); }},
        {"curl (libssh2 cipher)", nullptr,
         [&] {
             return Peer("curl -q -sS --fail -k --key " + key + " --pubkey " + Quote(server.userKeyFile().string() + ".pub") +
                         " -u " + Quote(server.login() + ":") + " sftp://" + server.host() + ":" +
                         std::to_string(server.port()) + folder + "/");
         }},
        {"OpenSSH sftp ls -l", nullptr,
         [&] {
             return Peer("sftp -q " + QuotedWords(server.clientOptions()) + "-P " + std::to_string(server.port()) + " -b " +
                         Quote(batch.string()) + " " + server.login() + "@" + server.host());
         }},
    };
    const std::vector<Samples> samples = RunRounds(clients, kRounds);
    PrintTable("SFTP listing of 100,000 entries", kTiming, clients, samples, kEntries, 0, "entries/s");
    printf("  Ludra window: connection alone, median %.3f s; while listing, the loop's passes take %.3f s (median)\n"
           "  and the longest pass %.1f ms\n",
           Samples::Median(connectSeconds), Samples::Median(listingBusySeconds), longestPassMs);
    for (const Samples& client : samples) EXPECT_EQ(client.Failures(), 0);
}

}  // namespace
