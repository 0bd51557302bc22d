// Side-by-side recursive transfers on loopback SFTP: a tree of 10,000 files
// of 4 KiB in 100 folders fetched, sent and mirrored unchanged by Ludra's
// transfer windows, by OpenSSH's sftp -r and by lftp's mirror, all against
// one sshd in one run. Prints files per second and the ratios; every copy
// is compared with diff -r. Run by hand as root (sshd switches to the
// login's account):
//   build/bench/recursive_peers_bench [--gtest_filter=...]
#include "../tests/engine/walk/walk_test_window.h"

#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "peers/sshd_server.h"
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

namespace fs = std::filesystem;

namespace {

using namespace peer_bench;

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;
constexpr int kFiles = kFolders * kFilesPerFolder;
constexpr size_t kFileBytes = 4096;

void MakeTree(const fs::path& top)
{
    std::mt19937 generator(7);
    std::string bytes(kFileBytes, '\0');
    for (int folder = 0; folder < kFolders; ++folder) {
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

double Seconds(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Row(const char* name, double ludra, double sftp, double lftp)
{
    auto rate = [](double seconds) { return seconds > 0 ? kFiles / seconds : 0.0; };
    printf("%-22s", name);
    if (ludra > 0) {
        printf(" Ludra %8.0f files/s", rate(ludra));
    } else {
        printf(" Ludra %14s", "n/a");
    }
    if (sftp > 0) printf("   OpenSSH sftp -r %8.0f files/s", rate(sftp));
    printf("   lftp mirror %8.0f files/s", rate(lftp));
    if (ludra > 0) {
        if (sftp > 0) printf("   Ludra/sftp %.2f", sftp / ludra);
        printf("   Ludra/lftp %.2f", lftp / ludra);
    }
    printf("\n");
}

class RecursivePeers : public walk_test::WalkWindowTest {
protected:
    test_peers::SshdServer server{test_peers::SshdOptions{.currentUser = true}};
    fs::path local;

    void SetUp() override
    {
        WalkWindowTest::SetUp();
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
        for (const auto& option : server.clientOptions()) command += " " + option;
        return command;
    }
    std::string Port() const { return std::to_string(server.port()); }

    void OpenSSHSftp(const std::string& batch)
    {
        const fs::path batchFile = local / "batch";
        test_support::WriteFile(batchFile, batch);
        std::string options;
        for (const auto& option : server.clientOptions()) options += Quote(option) + " ";
        const auto result = test_support::RunCommand("sftp -q " + options + "-P " + Port() + " -b " +
                                                     Quote(batchFile.string()) + " " + server.login() + "@" +
                                                     server.host() + " >/dev/null 2>&1");
        ASSERT_EQ(result.status, 0);
    }
    void Lftp(const std::string& commands)
    {
        const std::string script = "set sftp:connect-program \"" + SSH() + "\"; " + commands + "; quit";
        const auto result = test_support::RunCommand("lftp -u " + Quote(server.login() + ",") + " -e " +
                                                     Quote(script) + " sftp://" + server.host() + ":" + Port() +
                                                     " >/dev/null 2>&1");
        ASSERT_EQ(result.status, 0);
    }

    // Ludra's window: a recursive get of "tree" into the folder; 0 when the
    // window stopped before the end (file transfers not available).
    double LudraGet(const fs::path& into, uint64_t flags, const std::string& name)
    {
        tw->local_files = {into};
        bool finished = false;
        const double seconds = Seconds([&] {
            finished = Run(cmd_Get, {name}, std::chrono::seconds(600), flags) && Errors().empty();
        });
        return finished ? seconds : 0;
    }
};

TEST_F(RecursivePeers, TenThousandSmallFiles)
{
    ASSERT_NO_FATAL_FAILURE(ConnectToSshd(server));
    const fs::path remote = server.userRoot() / "tree";

    // Recursive get.
    fs::remove_all(local / "sftp-get");
    fs::create_directories(local / "sftp-get");
    const double sftpGet = Seconds([&] { OpenSSHSftp("get -r tree " + (local / "sftp-get").string() + "\n"); });
    EXPECT_TRUE(SameTrees(remote, local / "sftp-get" / "tree"));
    const double lftpGet = Seconds([&] { Lftp("mirror tree " + (local / "lftp-get").string()); });
    EXPECT_TRUE(SameTrees(remote, local / "lftp-get"));
    fs::create_directories(local / "ludra-get");
    const double ludraGet = LudraGet(local / "ludra-get", 0, "tree");
    if (ludraGet > 0) {
        EXPECT_TRUE(SameTrees(remote, local / "ludra-get" / "tree"));
    }
    Row("recursive get", ludraGet, sftpGet, lftpGet);

    // Unchanged mirror: the copy is up to date, nothing moves.
    const double lftpMirror = Seconds([&] { Lftp("mirror tree " + (local / "lftp-get").string()); });
    fs::remove_all(local / "mirror");
    fs::copy(remote, local / "mirror", fs::copy_options::recursive);
    // The local copies are newer than the server's.
    for (const auto& item : fs::recursive_directory_iterator(local / "mirror"))
        if (item.is_regular_file()) {
            fs::last_write_time(item.path(), fs::file_time_type::clock::now());
        }
    ASSERT_TRUE(ChangeFolder(remote));
    double ludraMirror = 0;
    {
        tw->local_files = {local / "mirror"};
        const double seconds =
            Seconds([&] { ASSERT_TRUE(Run(cmd_Get, {""}, std::chrono::seconds(600), cmd_flag::download_mirror)); });
        if (Errors().empty()) ludraMirror = seconds;
        EXPECT_TRUE(SameTrees(remote, local / "mirror"));
    }
    ASSERT_TRUE(ChangeFolder(root));
    Row("unchanged mirror", ludraMirror, 0, lftpMirror);

    // Recursive put.
    const double sftpPut = Seconds([&] { OpenSSHSftp("mkdir sftp-put\nput -r " + (local / "up").string() + " sftp-put\n"); });
    EXPECT_TRUE(SameTrees(local / "up", server.userRoot() / "sftp-put" / "up"));
    const double lftpPut = Seconds([&] { Lftp("mirror -R " + (local / "up").string() + " lftp-put"); });
    EXPECT_TRUE(SameTrees(local / "up", server.userRoot() / "lftp-put"));
    tw->local_files = {local / "up"};
    double ludraPut = 0;
    const double putSeconds = Seconds([&] { ASSERT_TRUE(Run(cmd_Put, {}, std::chrono::seconds(600))); });
    if (Errors().empty() && SameTrees(local / "up", server.userRoot() / "up")) ludraPut = putSeconds;
    Row("recursive put", ludraPut, sftpPut, lftpPut);
}

}  // namespace
