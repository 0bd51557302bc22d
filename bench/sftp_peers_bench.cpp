// Side-by-side SFTP throughput on loopback: Ludra's engine, OpenSSH's sftp
// and the "ssh cat" ceiling, all against one sshd with one cipher and key
// exchange for every client (printed with each table), in one run. Every client is timed from
// its start: Ludra from the start of its ssh child (login included) to its
// quit, a peer from its process start to its exit; CPU counts each client's
// ssh. Each client runs kRounds times, the order rotating every round;
// every run is checked (Ludra's engine reports no error, a peer exits with
// 0, the SHA-256 of every copy is the original's). Prints medians and
// bests with the ratios to the faster peer. The transcript goes to the
// headless text windows, as it goes to the hidden transcript window in the
// program. Run by hand as root (sshd switches to the login's account):
//   build/bench/sftp_peers_bench [--gtest_filter=...]
#include "../tests/protocol/sftp_session.h"

#include "peers/sshd_server.h"
#include "platform/file_descriptor.h"
#include "protocol/sftp/ssh_command.h"
#include "support/headless_services.h"
#include "support/test_home.h"
#include "peer_bench_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

namespace fs = std::filesystem;
using sftp_test::SFTPSession;

namespace {

using namespace peer_bench;

constexpr size_t kBigBytes = size_t(512) << 20;
constexpr int kSmallFiles = 2000;
constexpr int kRounds = 3;
constexpr const char* kTiming = "all timed from process start, login included, to the end";

std::string TreeDigest(const fs::path& folder)
{
    return test_support::RunCommand("cd " + Quote(folder.string()) +
                                    " && find . -type f | sort | xargs sha256sum | sha256sum")
        .output;
}

void Remove(const fs::path& path)
{
    std::error_code ignored;
    fs::remove_all(path, ignored);
    sync();
}

class SFTPPeers : public ::testing::Test {
protected:
    test_peers::SshdServer server{test_peers::SshdOptions{.currentUser = true}};
    fs::path local;
    double smallBytes = 0;

    void SetUp() override
    {
        test_support::InstallHeadlessServices();
        local = test_support::MakeScratchFolder("local");
        WriteRandomFile(server.userRoot() / "big.bin", kBigBytes, 1);
        WriteRandomFile(local / "big.bin", kBigBytes, 2);
        fs::create_directory(server.userRoot() / "small");
        fs::create_directory(local / "small");
        std::mt19937 sizes(3);
        for (int i = 0; i < kSmallFiles; ++i) {
            const size_t size = 512 + sizes() % 16384;
            smallBytes += double(size);
            WriteRandomFile(server.userRoot() / "small" / ("f" + std::to_string(i)), size, 10 + i);
            WriteRandomFile(local / "small" / ("f" + std::to_string(i)), size, 5000 + i);
        }
        ASSERT_TRUE(server.start());
    }

    std::string SSHOptions() const { return QuotedWords(WithSshCrypto(server.clientOptions())); }
    std::string Destination() const { return server.login() + "@" + server.host(); }

    Sample OpenSSHSftp(const std::string& batch, const std::function<bool()>& check)
    {
        const fs::path batchFile = local / "batch";
        test_support::WriteFile(batchFile, batch);
        return TimedCommand("sftp -q " + SSHOptions() + "-P " + std::to_string(server.port()) + " -b " +
                                Quote(batchFile.string()) + " " + Destination(),
                            check);
    }

    Sample SshCat(const fs::path& remote, const fs::path& to, const std::function<bool()>& check)
    {
        // TimedCommand sends the group's output to /dev/null; the copy goes to the file.
        return TimedCommand("{ ssh " + SSHOptions() + "-p " + std::to_string(server.port()) + " " + Destination() +
                                " cat " + Quote(remote.string()) + " > " + Quote(to.string()) + "; }",
                            check);
    }

    bool Open(SFTPSession& session)
    {
        std::vector<std::string> command = {"/usr/bin/ssh"};
        for (const auto& option : WithSshCrypto(server.clientOptions())) command.push_back(option);
        auto standard = sftp::SSHArguments(server.login(), server.host(), server.port(), nullptr);
        command.insert(command.end(), standard.begin() + 1, standard.end());
        const DomainError result = session.Open(command, server.login(), server.host(), server.port());
        EXPECT_FALSE(result);
        return !result;
    }

    // A fresh session (its own ssh) logs in, runs `transfer` and quits; the
    // CPU is this process's and its ssh child's, read before the child ends.
    Sample Ludra(const std::function<bool(SFTPSession&)>& transfer, const std::function<bool()>& copyIsRight)
    {
        const double cpuBefore = CpuSeconds(RUSAGE_SELF);
        const auto start = std::chrono::steady_clock::now();
        Sample sample;
        double childCpu = 0;
        {
            SFTPSession session;
            sample.ok = Open(session) && transfer(session);
            const pid_t child = session.engine.ftp_child_pid();
            if (child > 0) childCpu = ProcessCpuSeconds(child);
            sample.ok = !session.Run([&] { return session.engine.ftp_quit(); }) && sample.ok;
        }
        sample.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        sample.cpu = CpuSeconds(RUSAGE_SELF) - cpuBefore + childCpu;
        sample.ok = sample.ok && copyIsRight();
        return sample;
    }

    // What each call hands over goes to the file in one write, as the
    // transfer engine writes it (stdio would split it at its buffer's size).
    static bool LudraGet(SFTPSession& session, const std::string& name, const fs::path& to)
    {
        platform::FileDescriptor out(open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (!out) return false;
        std::vector<char> buffer(1 << 20);
        bool written = true;
        const DomainError result = session.Run([&] {
            int64_t length = int64_t(buffer.size()), size = 0, date = 0;
            bool progress = false;
            const DomainError step = session.engine.ftp_retrieve(name.c_str(), true, false, buffer.data(), 0, &length,
                                                                 &size, &date, &progress, false);
            written = written && !platform::WriteAll(out.get(), std::string_view(buffer.data(), size_t(length)));
            return step;
        });
        written = !out.close() && written;
        EXPECT_FALSE(result);
        return !result && written;
    }

    // Streams the file in 1 MiB pieces, as the transfer engine feeds an upload.
    static bool LudraPut(SFTPSession& session, const fs::path& from, const std::string& name)
    {
        SFTP& sftp = session.engine;
        int64_t offset = 0;
        if (session.Run([&] {
                return sftp.ftp_store_setup(name.c_str(), true, false, false, false, int64_t(fs::file_size(from)),
                                            &offset);
            }))
            return false;
        FILE* in = fopen(from.c_str(), "rb");
        if (in == nullptr) return false;
        std::vector<char> buffer(1 << 20);
        char stored[256];
        int32_t permissions = 0;
        int64_t date = 0;
        bool ok = true;
        while (ok) {
            if (!sftp.ftp_can_send()) {
                ok = session.WaitForWake();
                continue;
            }
            const size_t n = fread(buffer.data(), 1, buffer.size(), in);
            if (n == 0) break;
            ok = sftp.ftp_store(buffer.data(), int64_t(n), 0, false, stored, sizeof stored, &permissions, 0, &date)
                     .IsInProgress();
        }
        fclose(in);
        const DomainError end = session.Run(
            [&] { return sftp.ftp_store(nullptr, 0, 0, true, stored, sizeof stored, &permissions, 0, &date); });
        EXPECT_TRUE(ok);
        EXPECT_FALSE(end);
        return ok && !end;
    }
};

TEST_F(SFTPPeers, BigFileDownAndUp)
{
    const fs::path out = local / "out.bin";
    const std::string serverDigest = Sha256(server.userRoot() / "big.bin");
    auto gotRight = [&] { return Sha256(out) == serverDigest; };
    const std::vector<Client> get = {
        {"Ludra", [&] { Remove(out); },
         [&] { return Ludra([&](SFTPSession& session) { return LudraGet(session, "big.bin", out); }, gotRight); }},
        {"OpenSSH sftp", [&] { Remove(out); },
         [&] { return OpenSSHSftp("get big.bin " + out.string() + "\n", gotRight); }},
        {"ssh cat (ceiling)", [&] { Remove(out); },
         [&] { return SshCat(server.userRoot() / "big.bin", out, gotRight); }},
    };
    const std::vector<Samples> getSamples = RunRounds(get, kRounds);
    PrintTable("SFTP 512 MiB get, " + SshCryptoLabel(), kTiming, get, getSamples, double(kBigBytes),
               double(kBigBytes));

    const std::string localDigest = Sha256(local / "big.bin");
    const fs::path landed = server.userRoot() / "up.bin";
    auto putRight = [&] { return Sha256(landed) == localDigest; };
    const std::vector<Client> put = {
        {"Ludra", [&] { Remove(landed); },
         [&] {
             return Ludra([&](SFTPSession& session) { return LudraPut(session, local / "big.bin", "up.bin"); },
                          putRight);
         }},
        {"OpenSSH sftp", [&] { Remove(landed); },
         [&] { return OpenSSHSftp("put " + (local / "big.bin").string() + " up.bin\n", putRight); }},
    };
    const std::vector<Samples> putSamples = RunRounds(put, kRounds);
    PrintTable("SFTP 512 MiB put, " + SshCryptoLabel(), kTiming, put, putSamples, double(kBigBytes),
               double(kBigBytes));
    for (const auto* samples : {&getSamples, &putSamples})
        for (const Samples& client : *samples) EXPECT_EQ(client.Failures(), 0);
}

TEST_F(SFTPPeers, SmallFilesDownAndUp)
{
    const fs::path down = local / "down";
    const std::string serverDigest = TreeDigest(server.userRoot() / "small");
    auto gotRight = [&] { return TreeDigest(down) == serverDigest; };
    const std::vector<Client> get = {
        {"Ludra", [&] { Remove(down); },
         [&] {
             return Ludra(
                 [&](SFTPSession& session) {
                     fs::create_directory(down);
                     std::vector<CodedFFname> entries;
                     if (session.Run([&] { return session.engine.ftp_cwd("small"); }) ||
                         session.Run([&] { return session.engine.ListEntries(&entries); }))
                         return false;
                     // Each download is told the next file, as the transfer
                     // engine tells a recursive download's files.
                     for (size_t i = 0; i < entries.size(); ++i) {
                         session.engine.ftp_retrieve_next(i + 1 < entries.size() ? entries[i + 1].name : "");
                         if (!LudraGet(session, entries[i].name, down / entries[i].name)) return false;
                     }
                     return true;
                 },
                 gotRight);
         }},
        {"OpenSSH sftp -r", [&] { Remove(down); },
         [&] { return OpenSSHSftp("get -r small " + down.string() + "\n", gotRight); }},
    };
    const std::vector<Samples> getSamples = RunRounds(get, kRounds);
    PrintTable("SFTP get of 2,000 small files, " + SshCryptoLabel(), kTiming, get, getSamples, kSmallFiles,
               smallBytes, "files/s");

    const fs::path up = server.userRoot() / "up";
    const std::string localDigest = TreeDigest(local / "small");
    auto putRight = [&] { return TreeDigest(up) == localDigest; };
    const std::vector<Client> put = {
        {"Ludra", [&] { Remove(up); },
         [&] {
             return Ludra(
                 [&](SFTPSession& session) {
                     int32_t permissions = 0;
                     if (session.Run([&] { return session.engine.ftp_mkdir("up", &permissions); }) ||
                         session.Run([&] { return session.engine.ftp_cwd("up"); }))
                         return false;
                     for (const auto& file : fs::directory_iterator(local / "small"))
                         if (!LudraPut(session, file.path(), file.path().filename().string())) return false;
                     return true;
                 },
                 putRight);
         }},
        {"OpenSSH sftp -r", [&] { Remove(up); },
         [&] { return OpenSSHSftp("mkdir up\nput -r " + (local / "small").string() + "/* up\n", putRight); }},
    };
    const std::vector<Samples> putSamples = RunRounds(put, kRounds);
    PrintTable("SFTP put of 2,000 small files, " + SshCryptoLabel(), kTiming, put, putSamples, kSmallFiles,
               smallBytes, "files/s");
    for (const auto* samples : {&getSamples, &putSamples})
        for (const Samples& client : *samples) EXPECT_EQ(client.Failures(), 0);
}

}  // namespace
