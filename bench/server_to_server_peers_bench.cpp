// Copies of one file between two FTP servers on loopback, through two
// transfer windows (the servers sending to each other directly, then the
// file relayed through this program) beside lftp doing the same (FXP, then
// relayed through lftp). vsftpd sends, proftpd receives. Prints MB/s and
// client CPU seconds per GiB with the ratio to lftp on the same path; every
// copy is checked by SHA-256. A test-harness program run by hand as root:
//   build/bench/server_to_server_peers_bench
#include "engine/commands/command_start.h"
#include "engine/commands/commands.h"
#include "engine/commands/do_command.h"
#include "engine/window/engine_clock.h"
#include "engine/window/poll_step.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "model/protocol.h"
#include "peers/proftpd_server.h"
#include "peers/run_tool.h"
#include "peers/vsftpd_server.h"
#include "platform/run_loop.h"
#include "prefs/preferences_table.h"
#include "support/engine/engine_fakes.h"
#include "support/test_home.h"
#include "support/engine/window_login.h"
#include "peer_bench_support.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>

namespace fs = std::filesystem;
using namespace test_support;
using namespace WindowState;

namespace {

using namespace peer_bench;

constexpr size_t kBytes = size_t(512) << 20;
constexpr int kRuns = 3;

struct Measure {
    double seconds = 1e9;
    double cpu = 0;  // client CPU seconds
};

class ServerToServerPeers : public ::testing::Test {
protected:
    static constexpr test_peers::FtpServerOptions kLocalUser{.anonymous = false, .localUser = true};
    test_peers::VsftpdServer from{kLocalUser};
    test_peers::ProftpdServer to{kLocalUser};
    TransferWindow* source = nullptr;
    TransferWindow* destination = nullptr;

    void SetUp() override
    {
        from.set("pasv_promiscuous", "YES");
        from.set("port_promiscuous", "YES");
        to.add("AllowForeignAddress on");
        WriteRandomFile(from.userRoot() / "big.bin", kBytes, 7);
        ASSERT_TRUE(from.start());
        ASSERT_TRUE(to.start());
        InstallEngineFakes();
        InstallEngineClock(nullptr);
        source = OpenTestWindow();
        destination = OpenTestWindow();
        ASSERT_NO_FATAL_FAILURE(Connect(source, from));
        ASSERT_NO_FATAL_FAILURE(Connect(destination, to));
    }
    void TearDown() override
    {
        for (TransferWindow* window : {source, destination}) {
            if (window != nullptr) CloseTestWindow(window);
        }
        UninstallEngineFakes();
    }
    static bool Rests(const TransferWindow* tw)
    {
        return !tw->polling && tw->ludra_state == IDLE;
    }
    void Connect(TransferWindow* tw, test_peers::FtpPeerServer& server)
    {
        auto spec = boost::make_shared<RemoteItemSpec>(IProtocol::FTP, "127.0.0.1", server.port(),
                                                       server.account().name, server.account().password, "",
                                                       nullptr);
        ASSERT_EQ(StartWindowLogin(tw, spec), 0);
        ASSERT_TRUE(platform::RunLoop::Main().runUntil([&] { return Rests(tw); }, std::chrono::seconds(30)));
    }
    // One copy through the two windows, as the dispatcher starts it.
    void EngineCopy()
    {
        std::error_code ignored;
        fs::remove(to.userRoot() / "big.bin", ignored);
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
        ASSERT_TRUE(platform::RunLoop::Main().runUntil(
            [&] { return Rests(source) && Rests(destination) && source->partner == nullptr; },
            std::chrono::seconds(300)));
    }
    Measure Engine()
    {
        Measure best;
        for (int i = 0; i < kRuns; ++i) {
            const double cpu0 = CpuSeconds(RUSAGE_SELF);
            const auto start = std::chrono::steady_clock::now();
            EngineCopy();
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (seconds < best.seconds) best = {seconds, CpuSeconds(RUSAGE_SELF) - cpu0};
        }
        return best;
    }
    std::string Address(test_peers::FtpPeerServer& server) const
    {
        return "ftp://" + EscapedForAddress(server.account().name) + ":" +
               EscapedForAddress(server.account().password) +
               "@127.0.0.1:" + std::to_string(server.port()) + "/big.bin";
    }
    Measure Lftp(bool fxp)
    {
        const std::string settings = fxp ? "set ftp:use-fxp yes; set ftp:fxp-passive-source yes; "
                                         : "set ftp:use-fxp no; ";
        const std::string command =
            "lftp -c " + Quote(settings + "set xfer:clobber yes; get " + Address(from) + " -o " + Address(to));
        Measure best;
        for (int i = 0; i < kRuns; ++i) {
            std::error_code ignored;
            fs::remove(to.userRoot() / "big.bin", ignored);
            const double cpu0 = CpuSeconds(RUSAGE_CHILDREN);
            const auto start = std::chrono::steady_clock::now();
            const auto result = RunCommand(command + " >/dev/null 2>&1");
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            EXPECT_EQ(result.status, 0);
            if (seconds < best.seconds) best = {seconds, CpuSeconds(RUSAGE_CHILDREN) - cpu0};
        }
        return best;
    }
};

void Report(const char* path, const Measure& ludra, const Measure& lftp)
{
    const double mb = double(kBytes) / 1e6;
    const double gib = double(kBytes) / double(1 << 30);
    printf("%s, 512 MiB\n", path);
    printf("  %-6s %8.1f MB/s  %6.2f CPU s/GiB\n", "Ludra", mb / ludra.seconds, ludra.cpu / gib);
    printf("  %-6s %8.1f MB/s  %6.2f CPU s/GiB\n", "lftp", mb / lftp.seconds, lftp.cpu / gib);
    printf("  speed vs lftp %.2f\n", lftp.seconds / ludra.seconds);
}

TEST_F(ServerToServerPeers, DirectAndRelayed)
{
    const std::string digest = Sha256(from.userRoot() / "big.bin");

    FancyTransfers.Set(true);
    const Measure direct = Engine();
    EXPECT_EQ(destination->relayed_bytes, 0);
    EXPECT_EQ(Sha256(to.userRoot() / "big.bin"), digest);
    const Measure fxp = Lftp(true);
    EXPECT_EQ(Sha256(to.userRoot() / "big.bin"), digest);
    Report("Direct between the servers (lftp: FXP)", direct, fxp);

    FancyTransfers.Set(false);
    const Measure relayed = Engine();
    EXPECT_EQ(destination->relayed_bytes, int64_t(kBytes));
    EXPECT_EQ(Sha256(to.userRoot() / "big.bin"), digest);
    const Measure lftpRelay = Lftp(false);
    EXPECT_EQ(Sha256(to.userRoot() / "big.bin"), digest);
    Report("Relayed through the client", relayed, lftpRelay);
}

}  // namespace
