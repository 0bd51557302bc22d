// Side-by-side file transfers on loopback through the whole transfer engine
// (a window's download and upload steps, the decoder and encoder, the
// protocol engine) and through lftp, curl and OpenSSH sftp, against one sshd
// with one cipher and key exchange, in one run. Prints MB/s and client CPU
// seconds per GiB with the ratios to the faster peer. Every run of every client is checked:
// Ludra's window ends its command without an error, a peer exits with 0, and
// the SHA-256 of each copy is the original's. Each client runs kRounds times,
// the order rotating every round; the tables give medians and bests. Ludra
// is timed from its connection on (connect and login included, as the peers
// are timed from their start), its CPU with its ssh child's.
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
#include "window_bench_support.h"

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

// Each test builds a list of clients, every one with a name, a step that deletes the previous copy
// and a timed run that returns a Sample. RunRounds runs the list and PrintTable shows the result,
// first for the get and then for the put. Ludra's run goes through LudraRun, which drives a window
// on the main run loop, while the peers run as separate programs. The fixtures start the server
// and write one big file on each side. Servers are local, so a put is checked by hashing the file
// in the server's own folder.
constexpr size_t kBigBytes = size_t(1) << 30;
constexpr int kRounds = 3;
constexpr const char* kTiming = "all timed from process start or connection to the end of the transfer";

// Waits for at most 300 seconds. The window's state is the sole condition, so the command must
// have been started before this call. Reaching IDLE doesn't tell whether the command succeeded,
// which is why LudraRun also asks WindowReportedNoError.
bool RunUntilIdle(TransferWindow* tw)
{
    return platform::RunLoop::Main().runUntil([&] { return tw->ludra_state == IDLE; }, std::chrono::seconds(300));
}

// Open, connect, transfer and close a window for every run, so that the
// measurement starts where a peer's does; `connect` and `transfer` say
// whether they succeeded, `copyIsRight` checks the copy afterwards.
Sample LudraRun(const std::function<bool(TransferWindow*)>& connect,
                const std::function<bool(TransferWindow*)>& transfer, const std::function<bool()>& copyIsRight)
{
    TransferWindow* tw = OpenTestWindow();
    if (tw == nullptr) return {};
    // Emptied after the window is open and before the clock starts, so records from earlier runs
    // or from the opening don't carry over into this one.
    EngineCalls().clear();
    // RUSAGE_SELF is a running total for this process, so a run's share is the difference of two
    // readings. Child processes, the ssh client among them, are not part of it.
    const double cpuBefore = CpuSeconds(RUSAGE_SELF);
    const auto start = std::chrono::steady_clock::now();
    Sample sample;
    // Stops at the first failure: without a connection no transfer is tried. The time and CPU are
    // still filled in for a failed run.
    sample.ok = connect(tw) && transfer(tw) && WindowReportedNoError();
    sample.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The ssh child's CPU since it started (it lives for this run only).
    const pid_t child = tw->protocol ? tw->protocol->ftp_child_pid() : 0;
    // Read before the window closes, while the ssh child still exists to be asked. Over FTP a
    // child pid of 0 adds nothing.
    sample.cpu = CpuSeconds(RUSAGE_SELF) - cpuBefore + (child > 0 ? ProcessCpuSeconds(child) : 0);
    CloseTestWindow(tw);
    // Hashing 1 GiB takes long, so it comes after both readings and is skipped when the run has
    // already failed.
    sample.ok = sample.ok && copyIsRight();
    return sample;
}

// Passes kBigBytes as the file's size, so it suits just the big files that the fixtures write.
bool Get(TransferWindow* tw, const std::string& name, const fs::path& into)
{
    StartWindowGet(tw, name, int64_t(kBigBytes), into);
    return RunUntilIdle(tw);
}

bool Put(TransferWindow* tw, const fs::path& file, const std::string& name)
{
    // Waits only if the put was started; otherwise the idle window would end the wait at once and
    // look like a success.
    return StartWindowPut(tw, file, name) == 0 && RunUntilIdle(tw);
}

// The error_code overload makes a missing file, as before the first run, no failure. sync() then
// writes out what earlier runs left in memory, so that the next client isn't timed while the disk
// is busy with another's data.
void Remove(const fs::path& path)
{
    std::error_code ignored;
    fs::remove(path, ignored);
    sync();
}

// SFTP fixture: an sshd, a local scratch folder and the engine's test services. Its helpers give
// the same connection in the forms the clients need: shell text for lftp and sftp, a URL for curl
// and an argument list for Ludra's window.
class EnginePeers : public ::testing::Test {
protected:
    test_peers::SshdServer server{test_peers::SshdOptions{.currentUser = true}};
    fs::path local;

    void SetUp() override
    {
        local = MakeScratchFolder("local");
        WriteRandomFile(server.userRoot() / "big.bin", kBigBytes, 1);
        WriteRandomFile(local / "big.bin", kBigBytes, 2);
        // A failure here ends SetUp and skips the test body, but TearDown still runs, with the
        // fakes not yet installed.
        ASSERT_TRUE(server.start());
        InstallEngineFakes();
        InstallEngineClock(nullptr);
        InstallTransferDataServices(std::make_unique<WindowTransferData>());
    }
    void TearDown() override { UninstallEngineFakes(); }

    // Callers append "-a -x" or "-P" directly, so the text has to end in a space. Connect passes
    // the same options as separate words, which keeps cipher and key exchange alike for Ludra,
    // lftp and sftp.
    std::string SSHOptions() const
    {
        return QuotedWords(WithSshCrypto(server.clientOptions()));
    }
    std::string Destination() const { return server.login() + "@" + server.host(); }
    std::string SftpURL(const std::string& name) const
    {
        return std::string("sftp://") + server.host() + ":" + std::to_string(server.port()) + (server.userRoot() / name).string();
    }

    bool Connect(TransferWindow* tw)
    {
        std::vector<std::string> command = {"/usr/bin/ssh"};
        for (const auto& option : WithSshCrypto(server.clientOptions())) command.push_back(option);
        auto standard = sftp::SSHArguments(server.login(), server.host(), server.port(), nullptr);
        // The first standard argument is the program, already given as /usr/bin/ssh, so it is
        // skipped. The bench's options stand before the standard ones because ssh keeps the first
        // value it gets for an option.
        command.insert(command.end(), standard.begin() + 1, standard.end());
        return ConnectSftpWindow(tw, command, server.login(), server.host(), server.port());
    }
};

TEST_F(EnginePeers, SftpGetAndPut)
{
    fs::create_directory(local / "down");
    const fs::path out = local / "down" / "big.bin";
    // Hashed once, before any client runs; each get is compared with this digest.
    const std::string serverDigest = Sha256(server.userRoot() / "big.bin");
    auto gotRight = [&] { return Sha256(out) == serverDigest; };
    const std::string ssh = "ssh " + SSHOptions();
    // lftp adds the host and the sftp request to this command itself. The double quotes keep the
    // command one value inside lftp's script, and TimedCommand's text quotes the whole script
    // again for the shell.
    const std::string lftpConnect = "set sftp:connect-program \"" + ssh + "-a -x\";";
    // The comma with nothing after it gives an empty password, so lftp doesn't stop to ask for
    // one; the login rests on the key in the ssh options.
    const std::string lftpOpen = " open -u " + server.login() + ", sftp://" + std::string(server.host()) + ":" +
                                 std::to_string(server.port()) + "; ";
    // -q must come first for curl to skip its settings file. -k accepts the server's host key
    // unchecked, and the colon after the login gives an empty password, so curl doesn't prompt.
    const std::string curlLogin = "curl -q -sS --fail -k --key " + Quote(server.userKeyFile().string()) +
                                  " --pubkey " + Quote(server.userKeyFile().string() + ".pub") + " -u " +
                                  server.login() + ": ";
    test_support::WriteFile(local / "get.batch", "get big.bin " + out.string() + "\n");
    // In batch mode sftp stops at a failed get or put and exits with an error, so its exit status
    // is enough to tell a failed transfer. The batch file's name is appended after "-b ".
    const std::string sftpBatch = "sftp -q " + SSHOptions() + "-P " + std::to_string(server.port()) + " -b ";

    // curl must stay last: the calls below cut it off with end() - 1 and run it alone through
    // back().
    const std::vector<Client> get = {
        {"Ludra engine", [&] { Remove(out); },
         [&] {
             return LudraRun([&](TransferWindow* tw) { return Connect(tw); },
                             [&](TransferWindow* tw) { return Get(tw, "big.bin", local / "down"); }, gotRight);
         }},
        {"OpenSSH sftp", [&] { Remove(out); },
         [&] { return TimedCommand(sftpBatch + Quote((local / "get.batch").string()) + " " + Destination(), gotRight); }},
        {"lftp (ssh)", [&] { Remove(out); },
         [&] {
             return TimedCommand("lftp -c " + Quote(lftpConnect + " set xfer:clobber yes;" + lftpOpen + "get " +
                                                    (server.userRoot() / "big.bin").string() + " -o " + out.string()),
                                 gotRight);
         }},
        // libssh2 picks its own cipher: its row is not a like-for-like figure.
        {"curl (libssh2 cipher)", [&] { Remove(out); },
         [&] { return TimedCommand(curlLogin + "-o " + Quote(out.string()) + " " + SftpURL("big.bin"), gotRight); }},
    };
    // Leaves curl out of the rotation, so the ratios in this table compare clients that use the
    // same cipher.
    const std::vector<Samples> getSamples = RunRounds({get.begin(), get.end() - 1}, kRounds);
    PrintTable("SFTP 1 GiB get, " + SshCryptoLabel(), kTiming, {get.begin(), get.end() - 1}, getSamples,
               double(kBigBytes), double(kBigBytes));
    const std::vector<Samples> curlGet = RunRounds({get.back()}, kRounds);
    PrintTable("SFTP 1 GiB get, curl apart (its own cipher)", kTiming, {get.back()}, curlGet, double(kBigBytes),
               double(kBigBytes));

    const std::string localDigest = Sha256(local / "big.bin");
    // The batch file and Ludra name the target "up.bin", relative to the login's folder, while
    // lftp and curl give the full path. All four must end up at this file, the one that is hashed
    // and removed.
    const fs::path up = server.userRoot() / "up.bin";
    auto putRight = [&] { return Sha256(up) == localDigest; };
    test_support::WriteFile(local / "put.batch", "put " + (local / "big.bin").string() + " up.bin\n");
    // As with the gets, curl has to be the last entry.
    const std::vector<Client> put = {
        {"Ludra engine", [&] { Remove(up); },
         [&] {
             return LudraRun([&](TransferWindow* tw) { return Connect(tw); },
                             [&](TransferWindow* tw) { return Put(tw, local / "big.bin", "up.bin"); }, putRight);
         }},
        {"OpenSSH sftp", [&] { Remove(up); },
         [&] { return TimedCommand(sftpBatch + Quote((local / "put.batch").string()) + " " + Destination(), putRight); }},
        {"lftp (ssh)", [&] { Remove(up); },
         [&] {
             return TimedCommand("lftp -c " + Quote(lftpConnect + lftpOpen + "put " + (local / "big.bin").string() +
                                                    " -o " + up.string()),
                                 putRight);
         }},
        {"curl (libssh2 cipher)", [&] { Remove(up); },
         [&] {
             return TimedCommand(curlLogin + "-T " + Quote((local / "big.bin").string()) + " " + SftpURL("up.bin"),
                                 putRight);
         }},
    };
    const std::vector<Samples> putSamples = RunRounds({put.begin(), put.end() - 1}, kRounds);
    PrintTable("SFTP 1 GiB put, " + SshCryptoLabel(), kTiming, {put.begin(), put.end() - 1}, putSamples,
               double(kBigBytes), double(kBigBytes));
    const std::vector<Samples> curlPut = RunRounds({put.back()}, kRounds);
    PrintTable("SFTP 1 GiB put, curl apart (its own cipher)", kTiming, {put.back()}, curlPut, double(kBigBytes),
               double(kBigBytes));
    // Checked after all four tables are printed, so a failed run still leaves its figures to read.
    // EXPECT lets the loop go on and report every client with failures.
    for (const auto* samples : {&getSamples, &putSamples, &curlGet, &curlPut})
        for (const Samples& client : *samples) EXPECT_EQ(client.Failures(), 0);
}

// The same over FTP and FTPS (PROT P; vsftpd requires TLS session reuse on
// its data connections) beside lftp and curl.
class EngineFtpPeers : public ::testing::TestWithParam<test_peers::FtpSecurity> {
protected:
    // Held by pointer because its options depend on the test parameter; SetUp creates it and
    // TearDown destroys it.
    std::unique_ptr<test_peers::VsftpdServer> server;
    fs::path local;

    void SetUp() override
    {
        local = MakeScratchFolder("local");
        server = std::make_unique<test_peers::VsftpdServer>(
            test_peers::FtpServerOptions{.anonymous = false, .localUser = true, .security = GetParam()});
        // HIGH is OpenSSL's name for a group of strong ciphers, not a single one, so unlike in the
        // SFTP test the clients may settle on different ciphers. It is set before start().
        if (GetParam() != test_peers::FtpSecurity::plain) server->set("ssl_ciphers", "HIGH");
        WriteRandomFile(server->userRoot() / "big.bin", kBigBytes, 1);
        WriteRandomFile(local / "big.bin", kBigBytes, 2);
        ASSERT_TRUE(server->start());
        InstallEngineFakes();
        InstallEngineClock(nullptr);
        InstallTransferDataServices(std::make_unique<WindowTransferData>());
    }
    void TearDown() override
    {
        UninstallEngineFakes();
        server.reset();
    }
    bool Tls() const { return GetParam() != test_peers::FtpSecurity::plain; }

    // Logs in and answers the certificate question if it comes up. The first wait ends at IDLE, at
    // NOT_CONNECTED or at that question; the second, after the answer, only at one of the first
    // two. Each wait has 30 seconds. Counting NOT_CONNECTED as an end lets a refused login fail at
    // once instead of using up the time.
    bool LogIn(TransferWindow* tw)
    {
        auto options = Tls() ? boost::make_shared<SecurityOptions>(SecurityOptions::auth_TLS, SecurityOptions::prot_Private)
                             : nullptr;
        auto spec = boost::make_shared<RemoteItemSpec>(Tls() ? IProtocol::FTPS : IProtocol::FTP, "127.0.0.1",
                                                       server->port(), server->account().name,
                                                       server->account().password, "", options);
        if (StartWindowLogin(tw, spec) != 0) return false;
        auto resting = [&] { return tw->ludra_state == IDLE || tw->ludra_state == NOT_CONNECTED; };
        if (!platform::RunLoop::Main().runUntil(
                [&] { return resting() || tw->ludra_state == CONNECTING_ASK_SSL_CERT_ERROR; }, std::chrono::seconds(30)))
            return false;
        if (tw->ludra_state == CONNECTING_ASK_SSL_CERT_ERROR) {
            // Hands over the test server's own certificate, in DER form, as the one to accept.
            accept_certificate(tw, server->certificate().der());
            if (!platform::RunLoop::Main().runUntil(resting, std::chrono::seconds(30))) return false;
        }
        // The digests compare random bytes, so any text conversion on the way would fail the
        // check.
        tw->download_mode = "Binary";
        // The wait also ends at NOT_CONNECTED, so the state is asked again here.
        return tw->ludra_state == IDLE;
    }

    // RUSAGE_CHILDREN counts children that have ended and been waited for, so curl's CPU shows up
    // once RunCurl is back, while a server still running adds nothing. The digest check follows
    // outside the timing.
    Sample Curl(std::vector<std::string> arguments, const std::function<bool()>& check)
    {
        Sample sample = Timed(
            [&] { return test_peers::RunCurl(arguments, server->account().name, server->account().password).status == 0; },
            [] { return CpuSeconds(RUSAGE_CHILDREN); });
        sample.ok = sample.ok && check();
        return sample;
    }

    // Over TLS, ssl-force makes lftp refuse a login without encryption, and ssl-protect-data
    // encrypts the file data too, matching the prot_Private that LogIn asks for. Verification is
    // off because the certificate is the test server's own. The script is quoted as a whole, since
    // the shell would otherwise split it at the semicolons.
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

// Get, then put, as in the SFTP test, but curl runs in the same rounds and table as the others.
// The body runs once per security mode, each time with a new server and new files.
TEST_P(EngineFtpPeers, GetAndPut)
{
    const std::string protocol = Tls() ? "FTPS (PROT P)" : "FTP";
    fs::create_directory(local / "down");
    const fs::path out = local / "down" / "big.bin";
    const std::string serverDigest = Sha256(server->userRoot() / "big.bin");
    auto gotRight = [&] { return Sha256(out) == serverDigest; };
    auto logIn = [&](TransferWindow* tw) { return LogIn(tw); };

    std::vector<std::string> curlGet = test_peers::CurlFtpArguments(*server, "big.bin");
    // Put in front of the ready-made arguments. The limit of 300 seconds equals the one in
    // RunUntilIdle, so a stuck curl gives up after the same time as a stuck window.
    curlGet.insert(curlGet.begin(), {"--max-time", "300", "-o", out.string()});
    const std::vector<Client> get = {
        {"Ludra engine", [&] { Remove(out); },
         [&] {
             return LudraRun(logIn, [&](TransferWindow* tw) { return Get(tw, "big.bin", local / "down"); }, gotRight);
         }},
        {"lftp", [&] { Remove(out); }, [&] { return TimedCommand(Lftp("get big.bin -o " + out.string()), gotRight); }},
        {"curl", [&] { Remove(out); }, [&] { return Curl(curlGet, gotRight); }},
    };
    const std::vector<Samples> getSamples = RunRounds(get, kRounds);
    PrintTable(protocol + " 1 GiB get", kTiming, get, getSamples, double(kBigBytes), double(kBigBytes));

    const std::string localDigest = Sha256(local / "big.bin");
    const fs::path up = server->userRoot() / "up.bin";
    auto putRight = [&] { return Sha256(up) == localDigest; };
    std::vector<std::string> curlPut = test_peers::CurlFtpArguments(*server, "up.bin");
    // -T makes curl upload the local file to the up.bin named by the arguments above.
    curlPut.insert(curlPut.begin(), {"--max-time", "300", "-T", (local / "big.bin").string()});
    const std::vector<Client> put = {
        {"Ludra engine", [&] { Remove(up); },
         [&] {
             return LudraRun(logIn, [&](TransferWindow* tw) { return Put(tw, local / "big.bin", "up.bin"); }, putRight);
         }},
        {"lftp", [&] { Remove(up); },
         [&] { return TimedCommand(Lftp("put " + (local / "big.bin").string() + " -o up.bin"), putRight); }},
        {"curl", [&] { Remove(up); }, [&] { return Curl(curlPut, putRight); }},
    };
    const std::vector<Samples> putSamples = RunRounds(put, kRounds);
    PrintTable(protocol + " 1 GiB put", kTiming, put, putSamples, double(kBigBytes), double(kBigBytes));
    // Runs after both tables are printed, so failures don't hide the figures.
    for (const auto* samples : {&getSamples, &putSamples})
        for (const Samples& client : *samples) EXPECT_EQ(client.Failures(), 0);
}

// The names become part of the test's name, as in Security/EngineFtpPeers.GetAndPut/FTPS, so
// --gtest_filter can pick one mode.
INSTANTIATE_TEST_SUITE_P(Security, EngineFtpPeers,
                         ::testing::Values(test_peers::FtpSecurity::plain, test_peers::FtpSecurity::explicitTls),
                         [](const auto& info) { return info.param == test_peers::FtpSecurity::plain ? "FTP" : "FTPS"; });

}  // namespace
