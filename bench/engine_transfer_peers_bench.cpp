// Side-by-side file transfers on loopback through the whole transfer engine
// (a window's download and upload steps, the decoder and encoder, the
// protocol engine) and through lftp, curl and OpenSSH sftp, against one sshd
// with one cipher, in one run. Prints MB/s and client CPU seconds per GiB
// with the ratios to the faster peer; every copy is checked by SHA-256.
// A test-harness program run by hand as root (sshd switches to the login's
// account), no windows:
//   build/bench/engine_transfer_peers_bench [--gtest_filter=...]
#include "engine/window/engine_clock.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "engine/files/window_transfer_data.h"
#include "engine/commands/commands.h"
#include "engine/connect/connect.h"
#include "engine/commands/do_command.h"
#include "engine/window/poll_step.h"
#include "engine/window/window_states.h"
#include "model/protocol.h"
#include "peers/curl_client.h"
#include "peers/sshd_server.h"
#include "peers/vsftpd_server.h"
#include "platform/run_loop.h"
#include "protocol/sftp/ssh_command.h"
#include "support/engine/engine_fakes.h"
#include "support/engine/sftp_window.h"
#include "support/test_home.h"
#include "support/engine/window_login.h"
#include "peer_bench_support.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>

namespace fs = std::filesystem;
using namespace test_support;
using namespace WindowState;

namespace {

using namespace peer_bench;

constexpr const char* kCipher = "aes128-gcm@openssh.com";
constexpr size_t kBigBytes = size_t(1) << 30;
constexpr int kRuns = 2;

struct Measure {
    double seconds = 1e9;
    double cpu = 0;  // client CPU seconds
};

class EnginePeers : public ::testing::Test {
protected:
    test_peers::SshdServer server{test_peers::SshdOptions{.currentUser = true}};
    fs::path local;
    TransferWindow* tw = nullptr;

    void SetUp() override
    {
        local = MakeScratchFolder("local");
        WriteRandomFile(server.userRoot() / "big.bin", kBigBytes, 1);
        WriteRandomFile(local / "big.bin", kBigBytes, 2);
        ASSERT_TRUE(server.start());
        InstallEngineFakes();
        InstallEngineClock(nullptr);
        InstallTransferDataServices(std::make_unique<WindowTransferData>());
        InstallMirrorWindowServices(std::make_unique<WindowResumeRecords>());
        tw = OpenTestWindow();
        ASSERT_NE(tw, nullptr);
        ConnectWindow();
    }
    void TearDown() override
    {
        if (tw != nullptr) CloseTestWindow(tw);
        UninstallEngineFakes();
    }

    std::string SSHOptions() const
    {
        std::string options;
        for (const auto& option : server.clientOptions()) options += Quote(option) + " ";
        return options + "-c " + kCipher + " ";
    }
    std::string Destination() const { return server.login() + "@" + server.host(); }
    std::string SftpURL(const std::string& name) const
    {
        return std::string("sftp://") + server.host() + ":" + std::to_string(server.port()) + (server.userRoot() / name).string();
    }

    void ConnectWindow()
    {
        std::vector<std::string> command = {"/usr/bin/ssh"};
        for (const auto& option : server.clientOptions()) command.push_back(option);
        command.insert(command.end(), {"-c", kCipher});
        auto standard = sftp::SSHArguments(server.login(), server.host(), server.port(), nullptr);
        command.insert(command.end(), standard.begin() + 1, standard.end());
        ASSERT_TRUE(ConnectSftpWindow(tw, command, server.login(), server.host(), server.port()));
    }

    void RunUntilIdle()
    {
        ASSERT_TRUE(platform::RunLoop::Main().runUntil([&] { return tw->ludra_state == IDLE; },
                                                       std::chrono::seconds(300)));
    }

    // The best of kRuns, with the CPU of this process and the ssh child.
    Measure Engine(const std::function<void()>& run)
    {
        Measure best;
        for (int i = 0; i < kRuns; ++i) {
            const pid_t child = tw->protocol->ftp_child_pid();
            const double cpu0 = CpuSeconds(RUSAGE_SELF) + ProcessCpuSeconds(child);
            const auto start = std::chrono::steady_clock::now();
            run();
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const double cpu = CpuSeconds(RUSAGE_SELF) + ProcessCpuSeconds(child) - cpu0;
            if (seconds < best.seconds) best = {seconds, cpu};
        }
        return best;
    }

public:
    static Measure Tool(const std::string& commandLine)
    {
        Measure best;
        for (int i = 0; i < kRuns; ++i) {
            const double cpu0 = CpuSeconds(RUSAGE_CHILDREN);
            const auto start = std::chrono::steady_clock::now();
            const auto result = RunCommand(commandLine + " >/dev/null 2>&1");
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const double cpu = CpuSeconds(RUSAGE_CHILDREN) - cpu0;
            EXPECT_EQ(result.status, 0) << commandLine;
            if (seconds < best.seconds) best = {seconds, cpu};
        }
        return best;
    }

    void EngineGet(const std::string& name)
    {
        std::error_code ignored;
        fs::remove(local / "down" / name, ignored);
        StartWindowGet(tw, name, int64_t(kBigBytes), local / "down");
        RunUntilIdle();
    }

    void EnginePut(const fs::path& file, const std::string& name)
    {
        ASSERT_EQ(StartWindowPut(tw, file, name), 0);
        RunUntilIdle();
    }
};

void Report(const char* what, const std::vector<std::pair<std::string, Measure>>& rows);

void Report(const char* what, const std::vector<std::pair<std::string, Measure>>& rows)
{
    const double mib = double(kBigBytes) / (1 << 20);
    const double gib = double(kBigBytes) / (1 << 30);
    double fastest = 1e9, leastCpu = 1e9;
    for (size_t i = 1; i < rows.size(); ++i) {
        fastest = std::min(fastest, rows[i].second.seconds);
        leastCpu = std::min(leastCpu, rows[i].second.cpu);
    }
    printf("%s\n", what);
    for (const auto& [name, m] : rows) {
        printf("  %-22s %8.1f MB/s  %6.2f CPU s/GiB  speed vs fastest peer %.2f  CPU vs least peer %.2f\n",
               name.c_str(), mib / m.seconds * 1.048576, m.cpu / gib, fastest / m.seconds, m.cpu / leastCpu);
    }
}

TEST_F(EnginePeers, SftpGetAndPut)
{
    fs::create_directory(local / "down");
    const fs::path out = local / "down" / "big.bin";
    const std::string serverDigest = Sha256(server.userRoot() / "big.bin");
    const std::string ssh = "ssh " + SSHOptions();

    std::vector<std::pair<std::string, Measure>> get;
    get.emplace_back("Ludra engine", Engine([&] { EngineGet("big.bin"); }));
    EXPECT_EQ(Sha256(out), serverDigest);
    test_support::WriteFile(local / "get.batch", "get big.bin " + out.string() + "\n");
    get.emplace_back("OpenSSH sftp", Tool("sftp -q " + SSHOptions() + "-P " + std::to_string(server.port()) + " -b " +
                                          Quote((local / "get.batch").string()) + " " + Destination()));
    EXPECT_EQ(Sha256(out), serverDigest);
    const std::string lftpConnect = "set sftp:connect-program \"" + ssh + "-a -x\";";
    get.emplace_back("lftp", Tool("lftp -c " + Quote(lftpConnect + " set xfer:clobber yes; open -u " + server.login() +
                                                     ", sftp://" + std::string(server.host()) + ":" +
                                                     std::to_string(server.port()) + "; get " +
                                                     (server.userRoot() / "big.bin").string() + " -o " + out.string())));
    EXPECT_EQ(Sha256(out), serverDigest);
    get.emplace_back("curl (libssh2)", Tool("curl -q -sS --fail -k --key " + Quote(server.userKeyFile().string()) + " --pubkey " + Quote(server.userKeyFile().string() + ".pub") +
                                            " -u " + server.login() + ": -o " + Quote(out.string()) + " " +
                                            SftpURL("big.bin")));
    EXPECT_EQ(Sha256(out), serverDigest);
    Report("SFTP 1 GiB get", get);

    const std::string localDigest = Sha256(local / "big.bin");
    const fs::path up = server.userRoot() / "up.bin";
    std::vector<std::pair<std::string, Measure>> put;
    put.emplace_back("Ludra engine", Engine([&] { EnginePut(local / "big.bin", "up.bin"); }));
    EXPECT_EQ(Sha256(up), localDigest);
    test_support::WriteFile(local / "put.batch", "put " + (local / "big.bin").string() + " up.bin\n");
    put.emplace_back("OpenSSH sftp", Tool("sftp -q " + SSHOptions() + "-P " + std::to_string(server.port()) + " -b " +
                                          Quote((local / "put.batch").string()) + " " + Destination()));
    EXPECT_EQ(Sha256(up), localDigest);
    put.emplace_back("lftp", Tool("lftp -c " + Quote(lftpConnect + " open -u " + server.login() + ", sftp://" +
                                                     server.host() + ":" + std::to_string(server.port()) + "; put " +
                                                     (local / "big.bin").string() + " -o " + up.string())));
    EXPECT_EQ(Sha256(up), localDigest);
    put.emplace_back("curl (libssh2)", Tool("curl -q -sS --fail -k --key " + Quote(server.userKeyFile().string()) + " --pubkey " + Quote(server.userKeyFile().string() + ".pub") +
                                            " -u " + server.login() + ": -T " + Quote((local / "big.bin").string()) +
                                            " " + SftpURL("up.bin")));
    EXPECT_EQ(Sha256(up), localDigest);
    Report("SFTP 1 GiB put", put);
}

// The same over FTP and FTPS (PROT P; vsftpd requires TLS session reuse on
// its data connections) beside lftp and curl.
class EngineFtpPeers : public ::testing::TestWithParam<test_peers::FtpSecurity> {
protected:
    std::unique_ptr<test_peers::VsftpdServer> server;
    fs::path local;
    TransferWindow* tw = nullptr;

    void SetUp() override
    {
        local = MakeScratchFolder("local");
        server = std::make_unique<test_peers::VsftpdServer>(
            test_peers::FtpServerOptions{.anonymous = false, .localUser = true, .security = GetParam()});
        if (GetParam() != test_peers::FtpSecurity::plain) server->set("ssl_ciphers", "HIGH");
        WriteRandomFile(server->userRoot() / "big.bin", kBigBytes, 1);
        WriteRandomFile(local / "big.bin", kBigBytes, 2);
        ASSERT_TRUE(server->start());
        InstallEngineFakes();
        InstallEngineClock(nullptr);
        InstallTransferDataServices(std::make_unique<WindowTransferData>());
        InstallMirrorWindowServices(std::make_unique<WindowResumeRecords>());
        tw = OpenTestWindow();
        ASSERT_NE(tw, nullptr);
        LogIn();
    }
    void TearDown() override
    {
        if (tw != nullptr) CloseTestWindow(tw);
        UninstallEngineFakes();
        server.reset();
    }
    bool Tls() const { return GetParam() != test_peers::FtpSecurity::plain; }

    void LogIn()
    {
        auto options = Tls() ? boost::make_shared<SecurityOptions>(SecurityOptions::auth_TLS, SecurityOptions::prot_Private)
                             : nullptr;
        auto spec = boost::make_shared<RemoteItemSpec>(Tls() ? IProtocol::FTPS : IProtocol::FTP, "127.0.0.1",
                                                       server->port(), server->account().name,
                                                       server->account().password, "", options);
        ASSERT_EQ(StartWindowLogin(tw, spec), 0);
        auto resting = [&] { return tw->ludra_state == IDLE || tw->ludra_state == NOT_CONNECTED; };
        ASSERT_TRUE(platform::RunLoop::Main().runUntil(
            [&] { return resting() || tw->ludra_state == CONNECTING_ASK_SSL_CERT_ERROR; }, std::chrono::seconds(30)));
        if (tw->ludra_state == CONNECTING_ASK_SSL_CERT_ERROR) {
            accept_certificate(tw, server->certificate().der());
            ASSERT_TRUE(platform::RunLoop::Main().runUntil(resting, std::chrono::seconds(30)));
        }
        ASSERT_EQ(tw->ludra_state, IDLE);
        tw->download_mode = "Binary";
    }

    void RunUntilIdle()
    {
        ASSERT_TRUE(platform::RunLoop::Main().runUntil([&] { return tw->ludra_state == IDLE; },
                                                       std::chrono::seconds(300)));
    }

    Measure Engine(const std::function<void()>& run)
    {
        Measure best;
        for (int i = 0; i < kRuns; ++i) {
            const double cpu0 = CpuSeconds(RUSAGE_SELF);
            const auto start = std::chrono::steady_clock::now();
            run();
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const double cpu = CpuSeconds(RUSAGE_SELF) - cpu0;
            if (seconds < best.seconds) best = {seconds, cpu};
        }
        return best;
    }

    Measure Curl(std::vector<std::string> arguments)
    {
        Measure best;
        for (int i = 0; i < kRuns; ++i) {
            const double cpu0 = CpuSeconds(RUSAGE_CHILDREN);
            const auto start = std::chrono::steady_clock::now();
            const auto result = test_peers::RunCurl(arguments, server->account().name, server->account().password);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            EXPECT_EQ(result.status, 0) << result.output;
            if (seconds < best.seconds) best = {seconds, CpuSeconds(RUSAGE_CHILDREN) - cpu0};
        }
        return best;
    }

    std::string Lftp(const std::string& commands) const
    {
        const std::string tls = Tls() ? "set ftp:ssl-force yes; set ftp:ssl-protect-data yes; "
                                        "set ssl:verify-certificate no; "
                                      : "";
        return "lftp -c " + Quote("set xfer:clobber yes; " + tls + "open -u " + server->account().name + "," +
                                  server->account().password + " -p " + std::to_string(server->port()) +
                                  " 127.0.0.1; " + commands);
    }
};

TEST_P(EngineFtpPeers, GetAndPut)
{
    const char* protocol = Tls() ? "FTPS" : "FTP";
    fs::create_directory(local / "down");
    const fs::path out = local / "down" / "big.bin";
    const std::string serverDigest = Sha256(server->userRoot() / "big.bin");

    std::vector<std::pair<std::string, Measure>> get;
    get.emplace_back("Ludra engine", Engine([&] {
                         std::error_code ignored;
                         fs::remove(out, ignored);
                         StartWindowGet(tw, "big.bin", int64_t(kBigBytes), local / "down");
                         RunUntilIdle();
                     }));
    EXPECT_EQ(Sha256(out), serverDigest);
    get.emplace_back("lftp", EnginePeers::Tool(Lftp("get big.bin -o " + out.string())));
    EXPECT_EQ(Sha256(out), serverDigest);
    std::vector<std::string> curlGet = test_peers::CurlFtpArguments(*server, "big.bin");
    curlGet.insert(curlGet.begin(), {"--max-time", "300", "-o", out.string()});
    get.emplace_back("curl", Curl(curlGet));
    EXPECT_EQ(Sha256(out), serverDigest);
    Report((std::string(protocol) + " 1 GiB get").c_str(), get);

    const std::string localDigest = Sha256(local / "big.bin");
    const fs::path up = server->userRoot() / "up.bin";
    std::vector<std::pair<std::string, Measure>> put;
    put.emplace_back("Ludra engine", Engine([&] {
                         ASSERT_EQ(StartWindowPut(tw, local / "big.bin", "up.bin"), 0);
                         RunUntilIdle();
                     }));
    EXPECT_EQ(Sha256(up), localDigest);
    put.emplace_back("lftp", EnginePeers::Tool(Lftp("put " + (local / "big.bin").string() + " -o up.bin")));
    EXPECT_EQ(Sha256(up), localDigest);
    std::vector<std::string> curlPut = test_peers::CurlFtpArguments(*server, "up.bin");
    curlPut.insert(curlPut.begin(), {"--max-time", "300", "-T", (local / "big.bin").string()});
    put.emplace_back("curl", Curl(curlPut));
    EXPECT_EQ(Sha256(up), localDigest);
    Report((std::string(protocol) + " 1 GiB put").c_str(), put);
}

INSTANTIATE_TEST_SUITE_P(Security, EngineFtpPeers,
                         ::testing::Values(test_peers::FtpSecurity::plain, test_peers::FtpSecurity::explicitTls),
                         [](const auto& info) { return info.param == test_peers::FtpSecurity::plain ? "FTP" : "FTPS"; });

}  // namespace
