// Side-by-side recursive transfers on loopback SFTP: a tree of 10,000 files
// of 4 KiB in 100 folders fetched, sent and mirrored unchanged by Ludra's
// transfer windows, by OpenSSH's sftp -r and by lftp's mirror, all against
// one sshd in one run, with one cipher and key exchange (in each title); and over FTP a tree of 2,000 such files (a data
// connection each) fetched and sent by Ludra's windows and lftp's mirror on
// one vsftpd; and a tree of 300 files fetched by both from a server that
// writes each reply apart (inetutils-ftpd) and, beside it, from vsftpd and
// proftpd. Ludra's window runs on the engine's own transfer data
// (files opened, written and closed as in the program). Each phase runs
// every client kRounds times in rotating order, each run from the start of
// its connection (a fresh window for Ludra, a fresh process for a peer), and
// every run is checked: the window shows no error, a peer exits with 0, and
// the copy equals the original (diff -r). Prints medians and bests in files
// per second and the ratios. Run by hand as root (sshd switches to the
// login's account):
//   build/bench/recursive_peers_bench [--gtest_filter=...]
#include "../tests/engine/walk/walk_test_window.h"

#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "engine/files/window_transfer_data.h"
#include "peers/inetutils_ftpd_server.h"
#include "peers/proftpd_server.h"
#include "peers/sshd_server.h"
#include "peers/vsftpd_server.h"
#include "support/test_home.h"
#include "transfer/uploader.h"
#include "peer_bench_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace peer_bench;

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;
constexpr int kFiles = kFolders * kFilesPerFolder;
constexpr size_t kFileBytes = 4096;
constexpr int kRounds = 3;
// An unchanged mirror takes about a second a run: more rounds steady its median.
constexpr int kMirrorRounds = 7;
constexpr const char* kTiming = "all timed from connection or process start to the end";

void MakeTree(const fs::path& top, int folders = kFolders)
{
    std::mt19937 generator(7);
    std::string bytes(kFileBytes, '\0');
    for (int folder = 0; folder < folders; ++folder) {
        const fs::path dir = top / ("dir" + std::to_string(folder));
        fs::create_directories(dir);
        for (int file = 0; file < kFilesPerFolder; ++file) {
            for (char& byte : bytes) byte = char(generator());
            std::ofstream(dir / ("f" + std::to_string(file) + ".bin"), std::ios::binary) << bytes;
        }
    }
}

bool SameTrees(const fs::path& a, const fs::path& b)
{
    return test_support::RunCommand("diff -r " + Quote(a.string()) + " " + Quote(b.string()) + " >/dev/null").status ==
           0;
}

void RemoveTree(const fs::path& path)
{
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

class RecursivePeers : public walk_test::WalkWindowTest {
protected:
    test_peers::SshdServer server{test_peers::SshdOptions{.currentUser = true}};
    fs::path local;

    void SetUp() override
    {
        WalkWindowTest::SetUp();
        InstallTransferDataServices(std::make_unique<WindowTransferData>());
        local = test_support::MakeScratchFolder("local");
        MakeTree(server.userRoot() / "tree");
        MakeTree(local / "up");
        ASSERT_TRUE(server.start());
    }
    void TearDown() override
    {
        tw->uploader = nullptr;
        WalkWindowTest::TearDown();
    }

    std::string SSH() const
    {
        std::string command = "ssh -a -x";
        for (const auto& option : WithSshCrypto(server.clientOptions())) command += " " + option;
        return command;
    }
    std::string Port() const { return std::to_string(server.port()); }

    Sample OpenSSHSftp(const std::string& batch, const std::function<bool()>& check)
    {
        const fs::path batchFile = local / "batch";
        test_support::WriteFile(batchFile, batch);
        return TimedCommand("sftp -q " + QuotedWords(WithSshCrypto(server.clientOptions())) + "-P " + Port() + " -b " + Quote(batchFile.string()) + " " +
                                server.login() + "@" + server.host(),
                            check);
    }
    Sample Lftp(const std::string& commands, const std::function<bool()>& check)
    {
        const std::string script = "set sftp:connect-program \"" + SSH() + "\"; " + commands + "; quit";
        return TimedCommand("lftp -u " + Quote(server.login() + ",") + " -e " + Quote(script) + " sftp://" +
                                server.host() + ":" + Port(),
                            check);
    }

    // A fresh window connects, `command` runs on it; the run succeeds when
    // both finish without an error sheet and `check` then holds.
    Sample Ludra(const std::function<bool()>& command, const std::function<bool()>& check)
    {
        return LudraOn([&] { ConnectToSshd(server, WithSshCrypto({})); }, command, check);
    }
    Sample LudraOn(const std::function<void()>& connect, const std::function<bool()>& command,
                   const std::function<bool()>& check)
    {
        test_support::CloseTestWindow(tw);
        test_support::RunPendingWork();
        tw = test_support::OpenTestWindow();
        if (tw == nullptr) return {};
        const double cpuBefore = CpuSeconds(RUSAGE_SELF);
        const auto start = std::chrono::steady_clock::now();
        connect();
        Sample sample;
        sample.ok = !HasFatalFailure() && command() && Errors().empty();
        sample.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const pid_t child = tw->protocol ? tw->protocol->ftp_child_pid() : 0;
        sample.cpu = CpuSeconds(RUSAGE_SELF) - cpuBefore + (child > 0 ? ProcessCpuSeconds(child) : 0);
        sample.ok = sample.ok && check();
        return sample;
    }
    // Ludra's window (connected by `connect`) and lftp's mirror (run by
    // `lftp` with its commands) each fetching the folder "tree" of the login
    // folder, whose original is `remote`, into a fresh folder.
    using LftpRun = std::function<Sample(const std::string&, const std::function<bool()>&)>;
    std::vector<Client> TreeGetClients(const std::function<void()>& connect, const fs::path& remote,
                                       const LftpRun& lftp)
    {
        return {
            {"Ludra", [this] { RemoveTree(local / "ludra-get"); fs::create_directories(local / "ludra-get"); },
             [this, connect, remote] {
                 return LudraOn(
                     connect,
                     [this] {
                         tw->local_files = {local / "ludra-get"};
                         return Run(cmd_Get, {"tree"}, std::chrono::seconds(600));
                     },
                     [this, remote] { return SameTrees(remote, local / "ludra-get" / "tree"); });
             }},
            {"lftp mirror", [this] { RemoveTree(local / "lftp-get"); },
             [this, lftp, remote] {
                 return lftp("mirror tree " + (local / "lftp-get").string(),
                             [this, remote] { return SameTrees(remote, local / "lftp-get"); });
             }},
        };
    }
};

TEST_F(RecursivePeers, RecursiveGet)
{
    const fs::path remote = server.userRoot() / "tree";
    const double bytes = double(kFiles) * double(kFileBytes);
    const std::vector<Client> get = {
        {"Ludra", [&] { RemoveTree(local / "ludra-get"); fs::create_directories(local / "ludra-get"); },
         [&] {
             return Ludra(
                 [&] {
                     tw->local_files = {local / "ludra-get"};
                     return Run(cmd_Get, {"tree"}, std::chrono::seconds(600));
                 },
                 [&] { return SameTrees(remote, local / "ludra-get" / "tree"); });
         }},
        {"OpenSSH sftp -r", [&] { RemoveTree(local / "sftp-get"); fs::create_directories(local / "sftp-get"); },
         [&] {
             return OpenSSHSftp("get -r tree " + (local / "sftp-get").string() + "\n",
                                [&] { return SameTrees(remote, local / "sftp-get" / "tree"); });
         }},
        {"lftp mirror", [&] { RemoveTree(local / "lftp-get"); },
         [&] {
             return Lftp("mirror tree " + (local / "lftp-get").string(),
                         [&] { return SameTrees(remote, local / "lftp-get"); });
         }},
    };
    const std::vector<Samples> getSamples = RunRounds(get, kRounds);
    PrintTable("recursive get of 10,000 files of 4 KiB, " + SshCryptoLabel(), kTiming, get, getSamples, kFiles, bytes, "files/s");
    for (const Samples& client : getSamples) EXPECT_EQ(client.Failures(), 0);
}

// Unchanged mirror: every copy is up to date, nothing moves. Ludra's copies
// are newer than the server's; lftp's carry the server's dates, from one
// untimed lftp mirror beforehand.
TEST_F(RecursivePeers, UnchangedMirror)
{
    const fs::path remote = server.userRoot() / "tree";
    const double bytes = double(kFiles) * double(kFileBytes);
    ASSERT_TRUE(Lftp("mirror tree " + (local / "lftp-get").string(),
                     [&] { return SameTrees(remote, local / "lftp-get"); })
                    .ok);
    RemoveTree(local / "mirror");
    fs::copy(remote, local / "mirror", fs::copy_options::recursive);
    for (const auto& item : fs::recursive_directory_iterator(local / "mirror"))
        if (item.is_regular_file()) fs::last_write_time(item.path(), fs::file_time_type::clock::now());
    const std::vector<Client> mirror = {
        {"Ludra", {},
         [&] {
             return Ludra(
                 [&] {
                     if (!ChangeFolder(remote)) return false;
                     tw->local_files = {local / "mirror"};
                     return Run(cmd_Get, {""}, std::chrono::seconds(600), cmd_flag::download_mirror);
                 },
                 [&] { return SameTrees(remote, local / "mirror"); });
         }},
        {"lftp mirror", {},
         [&] {
             return Lftp("mirror tree " + (local / "lftp-get").string(),
                         [&] { return SameTrees(remote, local / "lftp-get"); });
         }},
    };
    const std::vector<Samples> mirrorSamples = RunRounds(mirror, kMirrorRounds);
    PrintTable("unchanged mirror of 10,000 files, " + SshCryptoLabel(), kTiming, mirror, mirrorSamples, kFiles, bytes, "files/s");
    for (const Samples& client : mirrorSamples) EXPECT_EQ(client.Failures(), 0);
}

TEST_F(RecursivePeers, RecursivePut)
{
    const double bytes = double(kFiles) * double(kFileBytes);
    const std::vector<Client> put = {
        {"Ludra", [&] { RemoveTree(server.userRoot() / "up"); },
         [&] {
             return Ludra(
                 [&] {
                     tw->local_files = {local / "up"};
                     return Run(cmd_Put, {}, std::chrono::seconds(600));
                 },
                 [&] { return SameTrees(local / "up", server.userRoot() / "up"); });
         }},
        {"OpenSSH sftp -r", [&] { RemoveTree(server.userRoot() / "sftp-put"); },
         [&] {
             return OpenSSHSftp("mkdir sftp-put\nput -r " + (local / "up").string() + " sftp-put\n",
                                [&] { return SameTrees(local / "up", server.userRoot() / "sftp-put" / "up"); });
         }},
        {"lftp mirror -R", [&] { RemoveTree(server.userRoot() / "lftp-put"); },
         [&] {
             return Lftp("mirror -R " + (local / "up").string() + " lftp-put",
                         [&] { return SameTrees(local / "up", server.userRoot() / "lftp-put"); });
         }},
    };
    const std::vector<Samples> putSamples = RunRounds(put, kRounds);
    PrintTable("recursive put of 10,000 files of 4 KiB, " + SshCryptoLabel(), kTiming, put, putSamples, kFiles, bytes, "files/s");
    for (const Samples& client : putSamples) EXPECT_EQ(client.Failures(), 0);
}

// The Get Info window's Calculate: the engine's recursive count of the
// tree (command 17) beside lftp's du -sb over the same connection kind.
TEST_F(RecursivePeers, GetInfoCountOfTenThousandFiles)
{
    const double bytes = double(kFiles) * double(kFileBytes);
    const std::vector<Client> count = {
        {"Ludra", {},
         [&] {
             return Ludra([&] { return Run(cmd_GetInfo, {"tree"}, std::chrono::seconds(600)); },
                          [&] {
                              return tw->info_file_count == kFiles && tw->info_total_size == int64_t(bytes);
                          });
         }},
        {"lftp du -sb", {},
         [&] {
             return Lftp("du -sb tree > " + (local / "du.txt").string(), [&] {
                 return test_support::ReadFile(local / "du.txt").find("tree") != std::string::npos;
             });
         }},
    };
    const std::vector<Samples> samples = RunRounds(count, kRounds);
    PrintTable("Get Info count of 10,000 files in 100 folders, " + SshCryptoLabel(), kTiming, count, samples, kFiles, bytes, "files/s");
    for (const Samples& client : samples) EXPECT_EQ(client.Failures(), 0);
}

// Over FTP, a data connection for every file: 2,000 files of 4 KiB in 20
// folders beside lftp's mirror on one vsftpd (fewer than over SFTP, so that
// the runs' closed connections do not use up the loopback's ports).
class RecursiveFtpPeers : public RecursivePeers {
protected:
    static constexpr int kFtpFolders = 20;
    static constexpr int kFtpFiles = kFtpFolders * kFilesPerFolder;
    std::unique_ptr<test_peers::VsftpdServer> ftp;

    void SetUp() override
    {
        walk_test::WalkWindowTest::SetUp();
        InstallTransferDataServices(std::make_unique<WindowTransferData>());
        local = test_support::MakeScratchFolder("local");
        ftp = std::make_unique<test_peers::VsftpdServer>(
            test_peers::FtpServerOptions{.anonymous = false, .localUser = true});
        MakeTree(ftp->userRoot() / "tree", kFtpFolders);
        MakeTree(local / "up", kFtpFolders);
        ASSERT_TRUE(ftp->start());
    }
    void TearDown() override
    {
        RecursivePeers::TearDown();
        ftp.reset();
    }
    Sample FtpLftp(const std::string& commands, const std::function<bool()>& check)
    {
        return TimedCommand("lftp -c " + Quote("set cmd:fail-exit yes; set net:max-retries 1; open -u " +
                                               ftp->account().name + "," + ftp->account().password + " -p " +
                                               std::to_string(ftp->port()) + " 127.0.0.1; " + commands),
                            check);
    }
};

TEST_F(RecursiveFtpPeers, RecursiveGetAndPut)
{
    const fs::path remote = ftp->userRoot() / "tree";
    const double bytes = double(kFtpFiles) * double(kFileBytes);
    auto connect = [&] { ConnectToFtp(*ftp); };
    const std::vector<Client> get =
        TreeGetClients(connect, remote, [&](const std::string& commands, const std::function<bool()>& check) {
            return FtpLftp(commands, check);
        });
    const std::vector<Samples> getSamples = RunRounds(get, kRounds);
    PrintTable("FTP recursive get of 2,000 files of 4 KiB", kTiming, get, getSamples, kFtpFiles, bytes, "files/s");

    const std::vector<Client> put = {
        {"Ludra", [&] { RemoveTree(ftp->userRoot() / "up"); },
         [&] {
             return LudraOn(
                 connect,
                 [&] {
                     tw->local_files = {local / "up"};
                     return Run(cmd_Put, {}, std::chrono::seconds(600));
                 },
                 [&] { return SameTrees(local / "up", ftp->userRoot() / "up"); });
         }},
        {"lftp mirror -R", [&] { RemoveTree(ftp->userRoot() / "lftp-put"); },
         [&] {
             return FtpLftp("mirror -R " + (local / "up").string() + " lftp-put",
                            [&] { return SameTrees(local / "up", ftp->userRoot() / "lftp-put"); });
         }},
    };
    const std::vector<Samples> putSamples = RunRounds(put, kRounds);
    PrintTable("FTP recursive put of 2,000 files of 4 KiB", kTiming, put, putSamples, kFtpFiles, bytes, "files/s");
    for (const auto* samples : {&getSamples, &putSamples})
        for (const Samples& client : *samples) EXPECT_EQ(client.Failures(), 0);
}

// Replies written apart: inetutils-ftpd writes each reply on its own with
// Nagle's rule on, so a reply that follows another unacknowledged one waits
// for the client's acknowledgement. A client that sends several commands at
// once, or reads a transfer's final reply after its preliminary one, pays
// the delay of its acknowledgements there unless it acknowledges at once.
// 300 files of 4 KiB in 3 folders, anonymous logins, Ludra's window beside
// lftp's mirror; vsftpd and proftpd (which send each reply at once) beside,
// to show what each client does where nothing waits (their runs of a third
// of a second vary with the servers' own pauses: more rounds steady them).
class SmallFileFtpPeers : public RecursivePeers {
protected:
    static constexpr int kSmallFolders = 3;
    static constexpr int kSmallFiles = kSmallFolders * kFilesPerFolder;
    static constexpr int kSmallRounds = 7;

    void SetUp() override
    {
        walk_test::WalkWindowTest::SetUp();
        InstallTransferDataServices(std::make_unique<WindowTransferData>());
        local = test_support::MakeScratchFolder("local");
    }
    Sample AnonymousLftp(const test_peers::FtpPeerServer& ftp, const std::string& commands,
                         const std::function<bool()>& check)
    {
        return TimedCommand("lftp -c " + Quote("set cmd:fail-exit yes; set net:max-retries 1; open -u anonymous,ludra@ -p " +
                                               std::to_string(ftp.port()) + " 127.0.0.1; " + commands),
                            check);
    }
};

TEST_F(SmallFileFtpPeers, RecursiveGetFromServersThatWriteEachReplyApart)
{
    const test_peers::FtpServerOptions anonymous{.anonymous = true, .localUser = false};
    std::vector<std::unique_ptr<test_peers::FtpPeerServer>> servers;
    servers.push_back(std::make_unique<test_peers::InetutilsFtpdServer>(anonymous));
    servers.push_back(std::make_unique<test_peers::VsftpdServer>(anonymous));
    servers.push_back(std::make_unique<test_peers::ProftpdServer>(anonymous));
    const double bytes = double(kSmallFiles) * double(kFileBytes);
    for (const auto& ftp : servers) {
        MakeTree(ftp->anonymousRoot() / "tree", kSmallFolders);
        ASSERT_TRUE(ftp->start());
        const fs::path remote = ftp->anonymousRoot() / "tree";
        const std::vector<Client> get = TreeGetClients(
            [&] { ConnectToFtpAt(ftp->port(), "anonymous", "ludra@", ftp->anonymousRoot()); }, remote,
            [&](const std::string& commands, const std::function<bool()>& check) {
                return AnonymousLftp(*ftp, commands, check);
            });
        const std::vector<Samples> samples = RunRounds(get, kSmallRounds);
        PrintTable(ftp->name() + ": recursive get of 300 files of 4 KiB", kTiming, get, samples, kSmallFiles, bytes,
                   "files/s");
        for (const Samples& client : samples) EXPECT_EQ(client.Failures(), 0);
        ftp->stop();
    }
}

}  // namespace
