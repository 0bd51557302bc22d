// Side-by-side FTP throughput on loopback: Ludra's FTP engine (driven as the
// transfer engine drives it, without windows), lftp and curl, all against
// one vsftpd in one run, in the clear and with protected (PROT P) data
// connections: 512 MiB down and up. Every client is timed from its start:
// Ludra from its connection on (login and quit included), a peer from its
// process start to its exit. Each client runs kRounds times, the order
// rotating every round; every run is checked (Ludra's engine reports no
// error, a peer exits with 0, the SHA-256 of every copy is the original's).
// Prints medians and bests in MB/s, client CPU seconds per GiB and the
// ratios to the faster peer. Then 100 MiB round trips over the whole matrix
// (vsftpd, proftpd, pure-ftpd; EPSV, PASV, PORT; plain and PROT P). Run by
// hand as root (the servers switch to the test account):
//   build/bench/ftp_peers_bench [--gtest_filter=...]
#include "../tests/protocol/ftp_transfer_session.h"

#include "peers/proftpd_server.h"
#include "peers/pure_ftpd_server.h"
#include "peers/vsftpd_server.h"
#include "platform/file_descriptor.h"
#include "prefs/preferences_table.h"
#include "support/headless_services.h"
#include "support/test_home.h"
#include "peer_bench_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using test_peers::FtpPeerServer;
using test_peers::FtpSecurity;
using test_peers::FtpServerOptions;

namespace {

using namespace peer_bench;

constexpr size_t kBigBytes = size_t(512) << 20;
constexpr size_t kMatrixBytes = size_t(100) << 20;
constexpr int kRounds = 3;
constexpr const char* kTiming = "all timed from process start or connection, login included, to the end";

// The target goes before each run, outside the measurement, so that no
// client pays for freeing the previous copy.
void Remove(const fs::path& path)
{
    std::error_code ignored;
    fs::remove(path, ignored);
    sync();
}

class FtpPeers : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_support::InstallHeadlessServices();
        UseDataConnectionMagic.Set(false);
        PreferPassiveMode.Set(true);
        PreferEpsv.Set(true);
        local = test_support::MakeScratchFolder("local");
        home = test_support::MakeScratchFolder("home");
    }

    fs::path local;
    fs::path home;

    static FtpServerOptions Options(FtpSecurity security, bool anonymous = false)
    {
        FtpServerOptions options;
        options.anonymous = anonymous;
        options.localUser = true;
        options.security = security;
        return options;
    }

    static std::unique_ptr<FTP> LogIn(const FtpPeerServer& server)
    {
        return ftp_test::LoggedIn(ftp_test::LoginFor(server));
    }

    // The peers read the login from a netrc, so the password is on no
    // command line.
    std::string PeerEnvironment(const FtpPeerServer& server) const
    {
        const fs::path netrc = home / ".netrc";
        test_support::WriteFile(netrc, "machine 127.0.0.1 login " + server.account().name + " password " +
                                           server.account().password + "\n");
        fs::permissions(netrc, fs::perms::owner_read | fs::perms::owner_write);
        return "HOME=" + Quote(home.string()) + " ";
    }

    std::string Lftp(const FtpPeerServer& server, const std::string& command) const
    {
        std::string settings = "set cmd:fail-exit yes; set net:max-retries 1; set xfer:clobber yes; ";
        if (server.usesTls())
            settings += "set ftp:ssl-force yes; set ftp:ssl-protect-data yes; set ssl:verify-certificate no; ";
        return PeerEnvironment(server) + "lftp -c " +
               Quote(settings + "open -p " + std::to_string(server.port()) + " 127.0.0.1; " + command);
    }

    std::string Curl(const FtpPeerServer& server, const std::string& arguments) const
    {
        return PeerEnvironment(server) + "curl -q -sS --fail --netrc-file " + Quote((home / ".netrc").string()) +
               (server.usesTls() ? " --ssl-reqd -k " : " ") + arguments;
    }

    static std::string Url(const FtpPeerServer& server, const std::string& name)
    {
        return "ftp://127.0.0.1:" + std::to_string(server.port()) + "/" + name;
    }

    // Each piece the engine hands over goes to the file in one write, as the
    // transfer engine writes it (stdio would split it at its buffer's size).
    static bool LudraGet(FTP& engine, const std::string& name, const fs::path& to)
    {
        platform::FileDescriptor out(open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (!out) return false;
        bool written = true;
        const ftp_test::DownloadResult result = ftp_test::Download(
            engine, name,
            [&](const char* bytes, size_t count) {
                written = written && !platform::WriteAll(out.get(), std::string_view(bytes, count));
            },
            0, true, std::chrono::seconds(300));
        written = !out.close() && written;
        EXPECT_FALSE(result.error) << engine.ftp_server_message();
        return !result.error && written;
    }

    static bool LudraPut(FTP& engine, const fs::path& from, const std::string& name)
    {
        FILE* in = fopen(from.c_str(), "rb");
        if (in == nullptr) return false;
        const ftp_test::UploadResult result = ftp_test::Upload(
            engine, name, int64_t(fs::file_size(from)),
            [&](char* bytes, size_t room, int64_t) { return fread(bytes, 1, room, in); },
            ftp_test::UploadOptions{.room = ftp_test::Room::lent}, std::chrono::seconds(300));
        fclose(in);
        EXPECT_FALSE(result.error) << engine.ftp_server_message();
        return !result.error;
    }

    // A fresh engine logs in, runs `transfer` and quits: timed from before
    // the connection to after the quit, as a peer's process is; its CPU is
    // this process's. `copyIsRight` checks the copy afterwards.
    static Sample Ludra(const FtpPeerServer& server, const std::function<bool(FTP&)>& transfer,
                        const std::function<bool()>& copyIsRight)
    {
        Sample sample = Timed(
            [&] {
                auto engine = LogIn(server);
                if (!engine || !transfer(*engine)) return false;
                return !ftp_test::Drive([&] { return engine->ftp_quit(); });
            },
            [] { return CpuSeconds(RUSAGE_SELF); });
        sample.ok = sample.ok && copyIsRight();
        return sample;
    }
};

TEST_F(FtpPeers, BigFileDownAndUpBesideLftpAndCurl)
{
    for (FtpSecurity security : {FtpSecurity::plain, FtpSecurity::explicitTls}) {
        test_peers::VsftpdServer server(Options(security));
        if (security != FtpSecurity::plain) server.set("require_ssl_reuse", "YES");
        WriteRandomFile(server.userRoot() / "big.bin", kBigBytes, 1);
        WriteRandomFile(local / "big.bin", kBigBytes, 2);
        ASSERT_TRUE(server.start());
        const std::string label = security == FtpSecurity::plain ? "FTP" : "FTPS (PROT P)";
        const std::string serverDigest = Sha256(server.userRoot() / "big.bin");
        const std::string localDigest = Sha256(local / "big.bin");
        const fs::path out = local / "out.bin";
        auto gotRight = [&] { return Sha256(out) == serverDigest; };

        const std::vector<Client> down = {
            {"Ludra", [&] { Remove(out); },
             [&] { return Ludra(server, [&](FTP& engine) { return LudraGet(engine, "big.bin", out); }, gotRight); }},
            {"lftp", [&] { Remove(out); },
             [&] { return TimedCommand(Lftp(server, "get big.bin -o " + Quote(out.string())), gotRight); }},
            {"curl", [&] { Remove(out); },
             [&] {
                 return TimedCommand(Curl(server, "-o " + Quote(out.string()) + " " + Url(server, "big.bin")),
                                     gotRight);
             }},
        };
        const std::vector<Samples> downSamples = RunRounds(down, kRounds);
        PrintTable(label + " 512 MiB get", kTiming, down, downSamples, double(kBigBytes), double(kBigBytes));

        const fs::path landed = server.userRoot() / "up.bin";
        auto putRight = [&] { return Sha256(landed) == localDigest; };
        const std::string from = (local / "big.bin").string();
        const std::vector<Client> up = {
            {"Ludra", [&] { Remove(landed); },
             [&] {
                 return Ludra(server, [&](FTP& engine) { return LudraPut(engine, local / "big.bin", "up.bin"); },
                              putRight);
             }},
            {"lftp", [&] { Remove(landed); },
             [&] { return TimedCommand(Lftp(server, "put " + Quote(from) + " -o up.bin"), putRight); }},
            {"curl", [&] { Remove(landed); },
             [&] { return TimedCommand(Curl(server, "-T " + Quote(from) + " " + Url(server, "up.bin")), putRight); }},
        };
        const std::vector<Samples> upSamples = RunRounds(up, kRounds);
        PrintTable(label + " 512 MiB put", kTiming, up, upSamples, double(kBigBytes), double(kBigBytes));
        for (const auto* samples : {&downSamples, &upSamples})
            for (const Samples& client : *samples) EXPECT_EQ(client.Failures(), 0);
        Remove(out);
    }
}

// Correctness over every server, mode and protection: 100 MiB up and back
// down with equal digests.
TEST_F(FtpPeers, FullMatrixRoundTrips)
{
    WriteRandomFile(local / "matrix.bin", kMatrixBytes, 3);
    const std::string digest = Sha256(local / "matrix.bin");
    enum class Kind { vsftpd, proftpd, pureftpd };
    for (Kind kind : {Kind::vsftpd, Kind::proftpd, Kind::pureftpd}) {
        for (FtpSecurity security : {FtpSecurity::plain, FtpSecurity::explicitTls}) {
            std::unique_ptr<FtpPeerServer> server;
            if (kind == Kind::vsftpd) {
                auto vsftpd = std::make_unique<test_peers::VsftpdServer>(Options(security));
                if (security != FtpSecurity::plain) vsftpd->set("require_ssl_reuse", "YES");
                server = std::move(vsftpd);
            } else if (kind == Kind::proftpd) {
                server = std::make_unique<test_peers::ProftpdServer>(Options(security));
            } else {
                server = std::make_unique<test_peers::PureFtpdServer>(Options(security, true));
            }
            ASSERT_TRUE(server->start());
            for (int mode = 0; mode < 3; ++mode) {
                const char* modeName = mode == 0 ? "EPSV" : mode == 1 ? "PASV" : "PORT";
                PreferPassiveMode.Set(mode != 2);
                PreferEpsv.Set(mode == 0);
                const std::string label =
                    server->name() + (security == FtpSecurity::plain ? " plain " : " PROT P ") + modeName;
                SCOPED_TRACE(label);
                auto engine = LogIn(*server);
                ASSERT_TRUE(engine);
                const auto start = std::chrono::steady_clock::now();
                LudraPut(*engine, local / "matrix.bin", "matrix.bin");
                const auto uploaded = std::chrono::steady_clock::now();
                EXPECT_EQ(Sha256(server->userRoot() / "matrix.bin"), digest);
                const auto checked = std::chrono::steady_clock::now();
                LudraGet(*engine, "matrix.bin", local / "back.bin");
                const auto downloaded = std::chrono::steady_clock::now();
                EXPECT_EQ(Sha256(local / "back.bin"), digest);
                printf("100 MiB %-32s up %7.1f MB/s   down %7.1f MB/s\n", label.c_str(),
                       double(kMatrixBytes) / 1e6 / std::chrono::duration<double>(uploaded - start).count(),
                       double(kMatrixBytes) / 1e6 / std::chrono::duration<double>(downloaded - checked).count());
                fflush(stdout);
                EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_quit(); }));
            }
        }
    }
    PreferPassiveMode.Set(true);
    PreferEpsv.Set(true);
}

}  // namespace
