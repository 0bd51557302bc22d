// Folder listings side by side, in rotating rounds on the same server:
// 100,000 files on sshd, listed by a fresh transfer window, curl and
// OpenSSH sftp; 20,000 files on vsftpd, listed by a fresh transfer window,
// curl's LIST to a file and lftp. Every client is timed from its start: the
// window from its connection on (connect and login included), the peers
// from process start to exit; CPU counts each client's ssh (the window's
// ssh child, sftp's ssh; curl has none). The ssh-based clients share one
// cipher and key exchange, printed in the title; libssh2 picks its own
// cipher, so curl's row is marked. Every run is checked: the window ends without an
// error and holds every entry, a peer exits with 0 and printed every name.
// For the window it also reports the time its run-loop passes take while
// the listing is read (the rest is waiting for the server), and the longest
// of them (an upper bound on the longest poll step, which must stay under
// 300 ms); over SFTP also the median time of the connection alone. The
// transcript goes to the application's own hidden transcript window
// (offscreen), as a user's listing does, and Qt's events are handled after
// every pass of the loop, as the application does.
// Run by hand as root (the servers switch to the test account):
//   build/bench/navigation_listing_bench [--gtest_filter=...]
#include "../tests/ui/ui_test_support.h"

#include "engine/walk/dir_stack.h"
#include "engine/window/poll_step.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "model/protocol.h"
#include "model/remote_item_spec.h"
#include "peers/sshd_server.h"
#include "peers/vsftpd_server.h"
#include "platform/run_loop.h"
#include "prefs/preferences_table.h"
#include "support/engine/engine_fakes.h"
#include "support/engine/sftp_window.h"
#include "support/engine/window_login.h"
#include "support/test_home.h"
#include "peer_bench_support.h"
#include "window_bench_support.h"

#include <boost/make_shared.hpp>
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

constexpr int kRounds = 5;
constexpr const char* kTiming = "all timed from process start or connection to the whole listing";

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

void MakeEntries(const fs::path& folder, int count)
{
    char name[32];
    for (int index = 0; index < count; ++index) {
        std::snprintf(name, sizeof name, "file-%06d.txt", index);
        const int fd = ::open((folder / name).c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) ::close(fd);
    }
}

bool Resting(const TransferWindow* tw)
{
    const int16_t state = tw->ludra_state;
    return !tw->polling &&
           (state == WindowState::IDLE || state == WindowState::IDLE_DISC || state == WindowState::NOT_CONNECTED);
}

// Runs the main loop until the window rests, timing every pass that ran
// work (not the waits between them): the longest into `longest` (ms), their
// sum into `busy` (s), the one the window rested after into `last` (ms);
// false after 120 s.
bool RunUntilResting(TransferWindow* tw, double& longest, double& busy, double& last)
{
    platform::RunLoop& loop = platform::RunLoop::Main();
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    while (!Resting(tw)) {
        if (Clock::now() > deadline) return false;
        const auto before = Clock::now();
        if (loop.dispatchPending() > 0) {
            QCoreApplication::processEvents();
            const double pass = Seconds(Clock::now() - before);
            longest = std::max(longest, pass * 1000);
            busy += pass;
            last = pass * 1000;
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

// What both listings share: the window's services, its transcript in the
// hidden transcript window, the peers' runs and the loop's figures.
class ListingBench : public ::testing::Test {
protected:
    fs::path scratch;
    std::vector<double> listingBusySeconds;  // the loop's passes while listing, without its waits
    double longestPassMs = 0;
    std::vector<double> lastPassMs;  // the pass that ended the listing: what follows its last byte

    void SetUpWindows()
    {
        scratch = test_support::MakeScratchFolder("listing");
        ui_test::EnsureApplication();
        test_support::InstallEngineFakes();  // headless services in place of the windows', but for the text windows
        InstallTextWindows(std::make_shared<QtTextWindows>());
        InstallEngineClock(nullptr);  // real ticks: the 15-tick budget counts
    }
    void TearDown() override { test_support::UninstallEngineFakes(); }

    // Runs the window until it rests and checks it: no error, every entry.
    bool ListedWithoutError(TransferWindow* tw, int entries)
    {
        double busy = 0, last = 0;
        const bool rested = RunUntilResting(tw, longestPassMs, busy, last);
        listingBusySeconds.push_back(busy);
        lastPassMs.push_back(last);
        return rested && tw->ludra_state == WindowState::IDLE && WindowReportedNoError() && tw->file_list != nullptr &&
               tw->file_list->Count() == entries;
    }
    // A peer's command line, its output kept to count the names it printed.
    Sample Peer(const std::string& commandLine, int entries)
    {
        const fs::path output = scratch / "peer-output";
        // TimedCommand sends the group's output to /dev/null; the command's own goes to the file.
        return TimedCommand("{ " + commandLine + " >" + Quote(output.string()) + "; }",
                            [&, entries] { return NamedEntries(output) == entries; });
    }
    void PrintLoopFigures() const
    {
        printf("  Ludra window: while listing, the loop's passes take %.1f ms (median) and the longest pass %.1f ms;"
               " the pass that ends the listing %.1f ms (median)\n",
               Samples::Median(listingBusySeconds) * 1000, longestPassMs, Samples::Median(lastPassMs));
    }
};

constexpr int kSftpEntries = 100000;

class NavigationListing : public ListingBench {
protected:
    test_peers::SshdServer server;
    std::vector<double> connectSeconds;

    void SetUp() override
    {
        SetUpWindows();
        MakeEntries(server.userRoot(), kSftpEntries);
        ASSERT_TRUE(server.start());
    }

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
        sample.ok = bool(test_support::ConnectSFTPWindow(tw, WithSshCrypto(server.clientOptions()), server.host(), server.port(),
                                                         server.login()));
        connectSeconds.push_back(Seconds(Clock::now() - start));
        if (sample.ok) {
            tw->work_dir_valid = true;
            SetTextField(tw->work_dir, server.userRoot().string());
            invalidate_file_list(tw);
            set_state(tw, WindowState::GETTING_LIST);
            poll_soon(tw);
            sample.ok = ListedWithoutError(tw, kSftpEntries);
        }
        sample.seconds = Seconds(Clock::now() - start);
        const pid_t child = tw->protocol ? tw->protocol->ftp_child_pid() : 0;
        sample.cpu = CpuSeconds(RUSAGE_SELF) - cpuBefore + (child > 0 ? ProcessCpuSeconds(child) : 0);
        test_support::CloseTestWindow(tw);
        test_support::RunPendingWork();
        return sample;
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
                             std::to_string(server.port()) + folder + "/",
                         kSftpEntries);
         }},
        {"OpenSSH sftp ls -l", nullptr,
         [&] {
             return Peer("sftp -q " + QuotedWords(WithSshCrypto(server.clientOptions())) + "-P " + std::to_string(server.port()) + " -b " +
                             Quote(batch.string()) + " " + server.login() + "@" + server.host(),
                         kSftpEntries);
         }},
    };
    const std::vector<Samples> samples = RunRounds(clients, kRounds);
    PrintTable("SFTP listing of 100,000 entries, " + SshCryptoLabel(), kTiming, clients, samples, kSftpEntries, 0, "entries/s");
    printf("  Ludra window: connection alone, median %.3f s\n", Samples::Median(connectSeconds));
    PrintLoopFigures();
    for (const Samples& client : samples) EXPECT_EQ(client.Failures(), 0);
}

constexpr int kFtpEntries = 20000;

// The test account's login folder holds the entries; every client lists it
// right after logging in, in passive mode (EPSV), as curl and lftp do.
class FtpNavigationListing : public ListingBench {
protected:
    test_peers::VsftpdServer server{test_peers::FtpServerOptions{.anonymous = false, .localUser = true}};

    void SetUp() override
    {
        SetUpWindows();
        UseDataConnectionMagic.Set(false);
        PreferPassiveMode.Set(true);
        PreferEpsv.Set(true);
        MakeEntries(server.userRoot(), kFtpEntries);
        ASSERT_TRUE(server.start());
    }

    // A fresh window logs in, as the connect sheet makes it, and lists its
    // login folder; the run succeeds when it rests without an error and
    // holds every entry.
    Sample Ludra()
    {
        TransferWindow* tw = test_support::OpenTestWindow();
        if (tw == nullptr) return {};
        test_support::EngineCalls().clear();
        auto spec = boost::make_shared<RemoteItemSpec>(IProtocol::FTP, "127.0.0.1", server.port(),
                                                       server.account().name, server.account().password, "", nullptr);
        Sample sample = Timed(
            [&] { return test_support::StartWindowLogin(tw, spec) == 0 && ListedWithoutError(tw, kFtpEntries); },
            [] { return CpuSeconds(RUSAGE_SELF); });
        test_support::CloseTestWindow(tw);
        test_support::RunPendingWork();
        return sample;
    }
    std::string Address() const
    {
        return "ftp://" + server.account().name + ":" + server.account().password + "@127.0.0.1:" +
               std::to_string(server.port()) + "/";
    }
    std::string Lftp(const std::string& command) const
    {
        return "lftp -c " + Quote("set cmd:fail-exit yes; set net:max-retries 1; open -u " + server.account().name +
                                  "," + server.account().password + " -p " + std::to_string(server.port()) +
                                  " 127.0.0.1; " + command);
    }
};

TEST_F(FtpNavigationListing, TwentyThousandEntries)
{
    const std::vector<Client> clients = {
        {"Ludra window", nullptr, [&] { return Ludra(); }},
        {"curl LIST to a file", nullptr, [&] { return Peer("curl -q -sS --fail " + Quote(Address()), kFtpEntries); }},
        {"lftp ls", nullptr, [&] { return Peer(Lftp("ls"), kFtpEntries); }},
        {"lftp cls -l", nullptr, [&] { return Peer(Lftp("cls -l"), kFtpEntries); }},
    };
    const std::vector<Samples> samples = RunRounds(clients, kRounds);
    PrintTable("FTP listing of 20,000 entries", kTiming, clients, samples, kFtpEntries, 0, "entries/s");
    PrintLoopFigures();
    for (const Samples& client : samples) EXPECT_EQ(client.Failures(), 0);
}

}  // namespace
