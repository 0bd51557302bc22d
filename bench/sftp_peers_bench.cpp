// Side-by-side SFTP throughput on loopback: Ludra's engine, OpenSSH's sftp
// and the "ssh cat" ceiling, all against one sshd with one cipher, in one
// run. Prints times and the ratios to OpenSSH sftp; every copy is checked
// by SHA-256. Run by hand as root (sshd switches to the login's account):
//   build/bench/bench_sftp_peers [--gtest_filter=...]
#include "../tests/protocol/sftp_session.h"

#include "peers/sshd_server.h"
#include "protocol/sftp/ssh_command.h"
#include "support/test_home.h"
#include "peer_bench_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;
using sftp_test::SFTPSession;

namespace {

using namespace peer_bench;

constexpr const char* kCipher = "aes128-gcm@openssh.com";
constexpr size_t kBigBytes = size_t(512) << 20;
constexpr int kSmallFiles = 2000;
constexpr int kRuns = 3;

std::string TreeDigest(const fs::path& folder)
{
    return test_support::RunCommand("cd " + Quote(folder.string()) + " && find . -type f | sort | xargs sha256sum | sha256sum").output;
}

double Seconds(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of kRuns.
double Best(const std::function<void()>& run)
{
    double best = 1e9;
    for (int i = 0; i < kRuns; ++i)
        best = std::min(best, Seconds(run));
    return best;
}

class SFTPPeers : public ::testing::Test {
protected:
    test_peers::SshdServer server{test_peers::SshdOptions{.currentUser = true}};
    fs::path local;

    void SetUp() override
    {
        local = test_support::MakeScratchFolder("local");
        WriteRandomFile(server.userRoot() / "big.bin", kBigBytes, 1);
        WriteRandomFile(local / "big.bin", kBigBytes, 2);
        fs::create_directory(server.userRoot() / "small");
        fs::create_directory(local / "small");
        std::mt19937 sizes(3);
        for (int i = 0; i < kSmallFiles; ++i) {
            const size_t size = 512 + sizes() % 16384;
            WriteRandomFile(server.userRoot() / "small" / ("f" + std::to_string(i)), size, 10 + i);
            WriteRandomFile(local / "small" / ("f" + std::to_string(i)), size, 5000 + i);
        }
        ASSERT_TRUE(server.start());
    }

    std::string SSHOptions() const
    {
        return QuotedWords(server.clientOptions()) + "-c " + kCipher + " ";
    }

    std::string Destination() const { return server.login() + "@" + server.host(); }

    void OpenSSHSftp(const std::string& batch)
    {
        const fs::path batchFile = local / "batch";
        test_support::WriteFile(batchFile, batch);
        const auto result = test_support::RunCommand("sftp -q " + SSHOptions() + "-P " + std::to_string(server.port()) +
                                                     " -b " + Quote(batchFile.string()) + " " + Destination() +
                                                     " >/dev/null 2>&1");
        ASSERT_EQ(result.status, 0);
    }

    void Open(SFTPSession& session)
    {
        std::vector<std::string> command = {"/usr/bin/ssh"};
        for (const auto& option : server.clientOptions())
            command.push_back(option);
        command.insert(command.end(), {"-c", kCipher});
        auto standard = sftp::SSHArguments(server.login(), server.host(), server.port(), nullptr);
        command.insert(command.end(), standard.begin() + 1, standard.end());
        ASSERT_FALSE(session.Open(command, server.login(), server.host(), server.port()));
    }

    void LudraGet(SFTPSession& session, const std::string& name, const fs::path& to)
    {
        FILE* out = fopen(to.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::vector<char> buffer(1 << 20);
        const DomainError result = session.Run([&] {
            int64_t length = int64_t(buffer.size()), size = 0, date = 0;
            bool progress = false;
            const DomainError step = session.engine.ftp_retrieve(name.c_str(), true, false, buffer.data(), 0, &length,
                                                                 &size, &date, &progress, false);
            fwrite(buffer.data(), 1, size_t(length), out);
            return step;
        });
        fclose(out);
        ASSERT_FALSE(result);
    }

    // Streams the file in 1 MiB pieces, as the transfer engine feeds an upload.
    void LudraPut(SFTPSession& session, const fs::path& from, const std::string& name)
    {
        SFTP& sftp = session.engine;
        int64_t offset = 0;
        ASSERT_FALSE(session.Run([&] {
            return sftp.ftp_store_setup(name.c_str(), true, false, false, false, int64_t(fs::file_size(from)), &offset);
        }));
        FILE* in = fopen(from.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        std::vector<char> buffer(1 << 20);
        char stored[256];
        int32_t permissions = 0;
        int64_t date = 0;
        for (;;) {
            if (!sftp.ftp_can_send()) {
                ASSERT_TRUE(session.WaitForWake());
                continue;
            }
            const size_t n = fread(buffer.data(), 1, buffer.size(), in);
            if (n == 0)
                break;
            const DomainError step =
                sftp.ftp_store(buffer.data(), int64_t(n), 0, false, stored, sizeof stored, &permissions, 0, &date);
            ASSERT_TRUE(step.IsInProgress());
        }
        fclose(in);
        ASSERT_FALSE(session.Run(
            [&] { return sftp.ftp_store(nullptr, 0, 0, true, stored, sizeof stored, &permissions, 0, &date); }));
    }
};

void Report(const char* name, double ludra, double openssh, double ceiling = 0)
{
    printf("%-28s Ludra %7.3f s   OpenSSH sftp %7.3f s   ratio (sftp time / Ludra time) %.2f", name, ludra, openssh,
           openssh / ludra);
    if (ceiling > 0)
        printf("   ssh cat %7.3f s", ceiling);
    printf("\n");
}

TEST_F(SFTPPeers, BigFileDownAndUp)
{
    const fs::path out = local / "out.bin";
    const std::string serverDigest = Sha256(server.userRoot() / "big.bin");
    const double ceiling = Best([&] {
        test_support::RunCommand("ssh " + SSHOptions() + "-p " + std::to_string(server.port()) + " " + Destination() +
                                 " cat " + Quote((server.userRoot() / "big.bin").string()) + " > " + Quote(out.string()));
    });
    EXPECT_EQ(Sha256(out), serverDigest);
    const double openssh = Best([&] { OpenSSHSftp("get big.bin " + out.string() + "\n"); });
    EXPECT_EQ(Sha256(out), serverDigest);
    SFTPSession session;
    Open(session);
    const double ludra = Best([&] { LudraGet(session, "big.bin", out); });
    EXPECT_EQ(Sha256(out), serverDigest);
    Report("512 MiB download", ludra, openssh, ceiling);

    const std::string localDigest = Sha256(local / "big.bin");
    const double opensshUp = Best([&] { OpenSSHSftp("put " + (local / "big.bin").string() + " up.bin\n"); });
    EXPECT_EQ(Sha256(server.userRoot() / "up.bin"), localDigest);
    const double ludraUp = Best([&] { LudraPut(session, local / "big.bin", "up.bin"); });
    EXPECT_EQ(Sha256(server.userRoot() / "up.bin"), localDigest);
    Report("512 MiB upload", ludraUp, opensshUp);
}

TEST_F(SFTPPeers, SmallFilesDownAndUp)
{
    const fs::path down = local / "down";
    const std::string serverDigest = TreeDigest(server.userRoot() / "small");
    const double openssh = Best([&] {
        fs::remove_all(down);
        OpenSSHSftp("get -r small " + down.string() + "\n");
    });
    EXPECT_EQ(TreeDigest(down), serverDigest);
    SFTPSession session;
    Open(session);
    const double ludra = Best([&] {
        fs::remove_all(down);
        fs::create_directory(down);
        ASSERT_FALSE(session.Run([&] { return session.engine.ftp_cwd("small"); }));
        std::vector<CodedFFname> entries;
        ASSERT_FALSE(session.Run([&] { return session.engine.ListEntries(&entries); }));
        for (const auto& entry : entries)
            LudraGet(session, entry.name, down / entry.name);
        ASSERT_FALSE(session.Run([&] { return session.engine.ftp_cdup(); }));
    });
    EXPECT_EQ(TreeDigest(down), serverDigest);
    Report("2,000 small files download", ludra, openssh);

    const std::string localDigest = TreeDigest(local / "small");
    const double opensshUp = Best([&] {
        fs::remove_all(server.userRoot() / "up");
        OpenSSHSftp("mkdir up\nput -r " + (local / "small").string() + "/* up\n");
    });
    EXPECT_EQ(TreeDigest(server.userRoot() / "up"), localDigest);
    const double ludraUp = Best([&] {
        fs::remove_all(server.userRoot() / "up");
        int32_t permissions = 0;
        ASSERT_FALSE(session.Run([&] { return session.engine.ftp_mkdir("up", &permissions); }));
        ASSERT_FALSE(session.Run([&] { return session.engine.ftp_cwd("up"); }));
        for (const auto& file : fs::directory_iterator(local / "small"))
            LudraPut(session, file.path(), file.path().filename().string());
        ASSERT_FALSE(session.Run([&] { return session.engine.ftp_cdup(); }));
    });
    EXPECT_EQ(TreeDigest(server.userRoot() / "up"), localDigest);
    Report("2,000 small files upload", ludraUp, opensshUp);
}

}  // namespace
