// Copies of one file between two FTP servers on loopback, through two
// transfer windows (the servers sending to each other directly, then the
// file relayed through this program) beside lftp doing the same (FXP, then
// relayed through lftp), in rotating rounds. vsftpd sends, proftpd
// receives. Both sides are timed from their start: the windows from their
// connections on (both logins, made at once, included), lftp from process start to exit.
// Every run is checked: the windows end without an error and relayed every
// byte (or none, directly), lftp exits with 0, and the SHA-256 of each copy
// is the original's. Prints medians of MB/s and client CPU seconds per GiB
// with the ratio to lftp on the same path. A test-harness program run by
// hand as root:
//   build/bench/server_to_server_peers_bench
#include "engine/commands/command_start.h"
#include "engine/commands/commands.h"
#include "engine/window/engine_clock.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "model/protocol.h"
#include "peers/proftpd_server.h"
#include "peers/vsftpd_server.h"
#include "platform/run_loop.h"
#include "prefs/preferences_table.h"
#include "support/engine/engine_fakes.h"
#include "support/engine/window_login.h"
#include "support/test_home.h"
#include "peer_bench_support.h"
#include "window_bench_support.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace test_support;
using namespace WindowState;

namespace {

using namespace peer_bench;

constexpr size_t kBytes = size_t(512) << 20;
constexpr int kRounds = 5;
constexpr const char* kTiming = "all timed from process start or the connections to the end of the copy";

class ServerToServerPeers : public ::testing::Test {
protected:
    static constexpr test_peers::FtpServerOptions kLocalUser{.anonymous = false, .localUser = true};
    test_peers::VsftpdServer from{kLocalUser};
    test_peers::ProftpdServer to{kLocalUser};
    std::string digest;
    std::vector<double> loginSeconds;  // of every run of the windows

    void SetUp() override
    {
        from.set("pasv_promiscuous", "YES");
        from.set("port_promiscuous", "YES");
        to.add("AllowForeignAddress on");
        WriteRandomFile(from.userRoot() / "big.bin", kBytes, 7);
        digest = Sha256(from.userRoot() / "big.bin");
        ASSERT_TRUE(from.start());
        ASSERT_TRUE(to.start());
        InstallEngineFakes();
        InstallEngineClock(nullptr);
    }
    void TearDown() override { UninstallEngineFakes(); }

    void RemoveCopy()
    {
        std::error_code ignored;
        fs::remove(to.userRoot() / "big.bin", ignored);
        sync();
    }
    bool CopyIsRight() { return Sha256(to.userRoot() / "big.bin") == digest; }

    static bool Rests(const TransferWindow* tw) { return !tw->polling && tw->ludra_state == IDLE; }
    static bool StartLogin(TransferWindow* tw, test_peers::FtpPeerServer& server)
    {
        auto spec = boost::make_shared<RemoteItemSpec>(IProtocol::FTP, "127.0.0.1", server.port(),
                                                       server.account().name, server.account().password, "",
                                                       nullptr);
        return StartWindowLogin(tw, spec) == 0;
    }
    // Both windows log in at once, as two open windows would.
    bool Connect(TransferWindow* source, TransferWindow* destination)
    {
        return StartLogin(source, from) && StartLogin(destination, to) &&
               platform::RunLoop::Main().runUntil([&] { return Rests(source) && Rests(destination); },
                                                  std::chrono::seconds(30)) &&
               source->protocol != nullptr && destination->protocol != nullptr;
    }
    // One copy through two fresh windows, as the dispatcher starts it; ok
    // when both windows log in and end without an error, the destination
    // relayed `relayed` bytes and the copy is the original.
    Sample Ludra(int64_t relayed)
    {
        TransferWindow* source = OpenTestWindow();
        TransferWindow* destination = OpenTestWindow();
        EngineCalls().clear();
        const double cpuBefore = CpuSeconds(RUSAGE_SELF);
        const auto start = std::chrono::steady_clock::now();
        Sample sample;
        sample.ok = source != nullptr && destination != nullptr && Connect(source, destination);
        loginSeconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (sample.ok) {
            CodedFFname entry;
            entry.SetName("big.bin");
            entry.code = DOC_FF_CODE;
            entry.size = int64_t(kBytes);
            source->namelist = std::make_shared<CodedFFnameList>();
            source->namelist->Append(entry);
            source->download_mode = "Binary";
            source->partner = destination;
            destination->partner = source;
            destination->cur_cmd = cmd_TransferPut;
            source->cur_cmd = cmd_TransferGet;
            do_command_now(destination);
            do_command_now(source);
            sample.ok = platform::RunLoop::Main().runUntil(
                            [&] { return Rests(source) && Rests(destination) && source->partner == nullptr; },
                            std::chrono::seconds(300)) &&
                        WindowReportedNoError() && destination->relayed_bytes == relayed;
        }
        sample.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        sample.cpu = CpuSeconds(RUSAGE_SELF) - cpuBefore;
        for (TransferWindow* window : {source, destination})
            if (window != nullptr) CloseTestWindow(window);
        RunPendingWork();
        sample.ok = sample.ok && CopyIsRight();
        return sample;
    }
    // The windows' logins (with the listing each shows) alone, then forgotten.
    void PrintLogins()
    {
        printf("  Ludra windows: both logins with their listings, median %.3f s\n", Samples::Median(loginSeconds));
        loginSeconds.clear();
    }
    std::string Address(test_peers::FtpPeerServer& server) const
    {
        return "ftp://" + EscapedForAddress(server.account().name) + ":" +
               EscapedForAddress(server.account().password) + "@127.0.0.1:" + std::to_string(server.port()) +
               "/big.bin";
    }
    Sample Lftp(bool fxp)
    {
        const std::string settings = fxp ? "set ftp:use-fxp yes; set ftp:fxp-passive-source yes; "
                                         : "set ftp:use-fxp no; ";
        return TimedCommand(
            "lftp -c " + Quote(settings + "set xfer:clobber yes; get " + Address(from) + " -o " + Address(to)),
            [&] { return CopyIsRight(); });
    }
};

TEST_F(ServerToServerPeers, DirectAndRelayed)
{
    FancyTransfers.Set(true);
    const std::vector<Client> direct = {
        {"Ludra windows", [&] { RemoveCopy(); }, [&] { return Ludra(0); }},
        {"lftp FXP", [&] { RemoveCopy(); }, [&] { return Lftp(true); }},
    };
    const std::vector<Samples> directSamples = RunRounds(direct, kRounds);
    PrintTable("Direct between the servers, 512 MiB", kTiming, direct, directSamples, double(kBytes), double(kBytes));
    PrintLogins();

    FancyTransfers.Set(false);
    const std::vector<Client> relayed = {
        {"Ludra windows", [&] { RemoveCopy(); }, [&] { return Ludra(int64_t(kBytes)); }},
        {"lftp relay", [&] { RemoveCopy(); }, [&] { return Lftp(false); }},
    };
    const std::vector<Samples> relayedSamples = RunRounds(relayed, kRounds);
    PrintTable("Relayed through the client, 512 MiB", kTiming, relayed, relayedSamples, double(kBytes),
               double(kBytes));
    PrintLogins();
    for (const auto* samples : {&directSamples, &relayedSamples})
        for (const Samples& client : *samples) EXPECT_EQ(client.Failures(), 0);
}

}  // namespace
