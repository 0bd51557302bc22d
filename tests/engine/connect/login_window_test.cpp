// A transfer window connecting and logging in to vsftpd and proftpd on
// loopback through the real FTP engine: the account's login, anonymous, a
// wrong password, explicit and implicit TLS with a self-signed certificate
// that the user accepts once, and the reconnection that retries a step after
// the server's session process was killed.
#include "core/transcript.h"
#include "engine/commands/command_steps.h"
#include "engine/commands/commands.h"
#include "engine/connect/challenge_prompt.h"
#include "engine/connect/connect.h"
#include "engine/commands/do_command.h"
#include "engine/window/engine_clock.h"
#include "engine/window/poll_step.h"
#include "engine/connect/retry.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "model/protocol.h"
#include "peers/proftpd_server.h"
#include "peers/scripted_ftp_server.h"
#include "peers/vsftpd_server.h"
#include "platform/run_loop.h"
#include "prefs/preferences_table.h"
#include "protocol/ftp/one_time_password.h"
#include "protocol/login_prompts.h"
#include "protocol/port_relay.h"
#include "support/engine/engine_window_test.h"
#include "support/headless_services.h"
#include "support/scoped_preference.h"
#include "support/engine/window_login.h"
#include "transport/host_lookup.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>

using namespace test_support;
using test_peers::FtpPeerServer;
using test_peers::FtpSecurity;
using test_peers::VsftpdServer;

namespace {

// Drives one transfer window through whole logins against local server processes and scripted
// servers, then checks the state it settles in, the sheets it asked for and the commands the
// server received. Connect starts a login and returns at once; RunUntilState runs the main loop
// that carries it on, so a test alternates between the two and answers questions in between. The
// window, the recorded engine calls, the preferences and the installed hooks are shared state, so
// tests clear or restore them between connections. The retry tests add a killed session and wait
// for the window to return to its step.
constexpr uint16_t kImplicitTLSPort = 990;

class LoginWindowTest : public EngineWindowTest {
protected:
    LoginWindowTest() : EngineWindowTest(false) {}
    void SetUp() override
    {
        EngineWindowTest::SetUp();
        InstallEngineClock(nullptr);  // real ticks: the engine's timers run
    }

    int32_t Connect(const FtpPeerServer& server, const std::string& user, std::optional<std::string> password)
    {
        // Takes port and TLS use from the server itself; tests that go through a relay or a
        // scripted server call the other overload with their own values.
        return Connect(server.port(), server.usesTls(), user, password);
    }
    // The TLS flag decides two things together: the protocol (FTPS or FTP) and the security
    // options, which are TLS with private data or a null pointer. Explicit and implicit TLS get
    // the same options here and differ just in the port that is passed.
    int32_t Connect(uint16_t port, bool tls, const std::string& user, std::optional<std::string> password)
    {
        auto options = tls ? boost::make_shared<SecurityOptions>(SecurityOptions::auth_TLS,
                                                                 SecurityOptions::prot_Private)
                           : nullptr;
        auto spec = boost::make_shared<RemoteItemSpec>(tls ? IProtocol::FTPS : IProtocol::FTP, "127.0.0.1",
                                                       port, user, password, "", options);
        return StartWindowLogin(tw, spec);
    }

    // Runs the main loop until the window reaches one of the states.
    bool RunUntilState(std::initializer_list<int16_t> states)
    {
        // The lambda reads the state afresh on each check, and the wait gives up after 20 seconds.
        // Callers list the failure states beside the wanted one, so that a login that went wrong
        // ends the wait early; they must then check which state was reached.
        return platform::RunLoop::Main().runUntil(
            [&] {
                for (int16_t state : states)
                    if (tw->ludra_state == state) return true;
                return false;
            },
            std::chrono::seconds(20));
    }

    // Logs in as the server's account and stands the window in a download
    // step in its home folder, as a command that is about to fail.
    void LogInAndStartAStep(const FtpPeerServer& server, uint16_t port)
    {
        ASSERT_EQ(Connect(port, server.usesTls(), server.account().name, server.account().password), 0);
        ASSERT_TRUE(RunUntilState({WindowState::GETTING_WD, WindowState::NOT_CONNECTED,
                                   WindowState::CONNECTING_ASK_SSL_CERT_ERROR}));
        // A clear-text server, or one whose certificate was accepted before, goes straight to
        // GETTING_WD. The question comes up for a TLS server whose certificate is still unknown,
        // and the login goes on after the answer.
        if (tw->ludra_state == WindowState::CONNECTING_ASK_SSL_CERT_ERROR) {
            accept_certificate(tw, server.certificate().der());
            ASSERT_TRUE(RunUntilState({WindowState::GETTING_WD, WindowState::NOT_CONNECTED}));
        }
        ASSERT_EQ(tw->ludra_state, WindowState::GETTING_WD);
        // Gives the window what a running download step would have: a valid current folder, here
        // the home folder, and a start tick. The state is set last, when the rest is in place. The
        // retry test later compares work_dir with the folder set here.
        SetTextField(tw->work_dir, tw->home_dir);
        tw->work_dir_valid = true;
        tw->cmd_start_tick = EngineTickCount();
        set_state(tw, WindowState::GET_RETRIEVING);
    }

    // Kills every session process of the server, as a dropped connection
    // would end it, and fails the step as its own code does.
    void KillSessionsAndFailTheStep(const FtpPeerServer& server)
    {
        const auto processes = server.processes();
        ASSERT_GT(processes.size(), 1u) << "no session process";
        // Starts at 1 to spare the first process, which has to stay up and accept the retry's
        // connection. With three processes, the second and third are killed.
        for (size_t i = 1; i < processes.size(); ++i) kill(processes[i], SIGKILL);
        // The error is made here instead of being read from the socket, so the test does not
        // depend on when the engine notices the kill. GET_RETRIEVING is the step to come back to,
        // and a true result means that the retry was taken up.
        ASSERT_TRUE(retry_failed_operation(tw, DomainError::FromErrno(ECONNRESET), WindowState::GET_RETRIEVING,
                                           false, false, false, false));
    }

    // Waits for the retry to come back to the failed step.
    void ExpectReconnectedToTheStep()
    {
        // The other states are the dead ends of a reconnection: disconnected, or stopped at a
        // certificate question. Listing them makes a failed retry show up at once instead of after
        // the timeout.
        ASSERT_TRUE(RunUntilState({WindowState::GET_RETRIEVING, WindowState::IDLE_DISC, WindowState::NOT_CONNECTED,
                                   WindowState::CONNECTING_ASK_SSL_CERT_ERROR}))
            << tw->ludra_state;
        EXPECT_EQ(tw->ludra_state, WindowState::GET_RETRIEVING);
        // Exactly one reconnection: a higher count would mean that the first attempt failed and a
        // later one got through.
        EXPECT_EQ(tw->retry_reconnect_count, 1u);
        EXPECT_TRUE(tw->retrying);  // until the step succeeds
        // Each state is looked up separately among the recorded calls, so this proves that they
        // were all shown but not in which order. The caller has to clear the calls after the first
        // login, or that login's own states could satisfy the check.
        for (int state : {404, 7, 8, 103, 402})
            EXPECT_TRUE(Called("TransferStatusUI::SetState " + std::to_string(state))) << state;
    }
};

// The reconnection runs the engine's own steps, with no delay.
class RetryWindowTest : public LoginWindowTest {
protected:
    void SetUp() override
    {
        LoginWindowTest::SetUp();
        InstallCommandSteps(std::make_unique<CommandSteps>());
        // Both preferences are set here rather than left to their defaults, because the tests
        // count on a retry being allowed and starting without a wait.
        DisableAutoRetry.Set(false);
        RetryDelay.Set(0);
        // Empties the transcript so that a line found later was written by this test.
        ClearTextWindow(GetTranscriptWindow());
    }
    void TearDown() override
    {
        // A test ends with the window still marked as retrying and connected. The flag, the
        // connection and the state are put back before the base class takes the window down.
        tw->retrying = false;
        tw->protocol.reset();
        set_state(tw, WindowState::NOT_CONNECTED);
        LoginWindowTest::TearDown();
    }
    std::string Transcript() { return TextWindowState(GetTranscriptWindow())->text; }
};

TEST_F(LoginWindowTest, AccountAndAnonymousLoginsReachTheirFirstFolder)
{
    VsftpdServer server({.anonymous = true, .localUser = true});
    ASSERT_TRUE(server.start());
    for (bool anonymous : {false, true}) {
        SCOPED_TRACE(anonymous);
        // Both passes use the same window, so it is put back to the unconnected state before each
        // login; the connection itself is dropped at the end of the pass.
        set_state(tw, WindowState::NOT_CONNECTED);
        const std::string user = anonymous ? "anonymous" : server.account().name;
        ASSERT_EQ(Connect(server, user, anonymous ? "guest@" : server.account().password), 0);
        ASSERT_TRUE(RunUntilState({WindowState::GETTING_WD, WindowState::NOT_CONNECTED})) << tw->ludra_state;
        EXPECT_EQ(tw->ludra_state, WindowState::GETTING_WD);
        EXPECT_TRUE(tw->info_valid);
        // The first character is enough to show that the server's answer was read as an absolute
        // path, without tying the test to the account's actual home folder.
        EXPECT_EQ(tw->home_dir[0], '/');
        tw->protocol.reset();
    }
}

TEST_F(LoginWindowTest, WrongPasswordIsReportedAndOffersToReconnect)
{
    VsftpdServer server({.anonymous = false, .localUser = true});
    ASSERT_TRUE(server.start());
    ASSERT_EQ(Connect(server, server.account().name, std::string("not the password")), 0);
    ASSERT_TRUE(RunUntilState({WindowState::GETTING_WD, WindowState::NOT_CONNECTED}));
    EXPECT_EQ(tw->ludra_state, WindowState::NOT_CONNECTED);
    const auto sheets = EngineCallsStartingWith("ErrorSheet");
    // Exactly one sheet: the refused login must not be reported a second time when the connection
    // closes. The count also guards the access to the first element below.
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_NE(sheets[0].find("reconnect"), std::string::npos) << sheets[0];
}

// SFTP to an FTP server's port: ssh never hears an SSH server, and the
// window reports that once the stall limit has passed, as its own finding.
TEST_F(LoginWindowTest, SFTPToAnFTPPortSaysNoSSHServerAnswers)
{
    VsftpdServer server({.anonymous = true});
    ASSERT_TRUE(server.start());
    // Shortens the stall limit for this test, so that the report comes well within the 20 seconds
    // of RunUntilState. The scoped object puts the old value back even when an assertion returns
    // early.
    ScopedPreference<unsigned int> limit(StallTimeout, 1);
    auto spec = boost::make_shared<RemoteItemSpec>(IProtocol::SFTP, "127.0.0.1", server.port(), "tester",
                                                   std::nullopt, "", nullptr);
    ASSERT_EQ(StartWindowLogin(tw, spec), 0);
    ASSERT_TRUE(RunUntilState({WindowState::NOT_CONNECTED})) << tw->ludra_state;
    const auto sheets = EngineCallsStartingWith("ErrorSheet");
    ASSERT_EQ(sheets.size(), 1u);
    // A search from position 0 backwards can match at the start alone, so this is a prefix test on
    // the sheet's code. The next check makes sure that the sheet does not carry the explanatory
    // sentence.
    EXPECT_EQ(sheets[0].rfind("ErrorSheet 24011 ", 0), 0u) << sheets[0];
    EXPECT_EQ(sheets[0].find("does not answer as an SSH server"), std::string::npos) << sheets[0];
}

TEST_F(LoginWindowTest, AcceptedCertificateIsPinnedForItsServerOnly)
{
    VsftpdServer server({.anonymous = false, .localUser = true, .security = FtpSecurity::explicitTls});
    ASSERT_TRUE(server.start());
    ASSERT_EQ(Connect(server, server.account().name, server.account().password), 0);
    // GETTING_WD is in the list although it would be wrong here: a window that skipped the
    // question then fails the next assertion at once, not after a timeout.
    ASSERT_TRUE(RunUntilState({WindowState::CONNECTING_ASK_SSL_CERT_ERROR, WindowState::GETTING_WD,
                               WindowState::NOT_CONNECTED}));
    ASSERT_EQ(tw->ludra_state, WindowState::CONNECTING_ASK_SSL_CERT_ERROR);
    EXPECT_TRUE(Called("ShowCertificateTrustSheet"));

    // Passes the certificate in the same DER form that the server presents. The login that stopped
    // at the question resumes on the same connection, without another Connect.
    accept_certificate(tw, server.certificate().der());
    ASSERT_TRUE(RunUntilState({WindowState::GETTING_WD, WindowState::NOT_CONNECTED}));
    EXPECT_EQ(tw->ludra_state, WindowState::GETTING_WD);
    EXPECT_TRUE(tw->validate_certificates);  // validation stays on

    // Reconnecting to the same server: no question.
    EngineCalls().clear();
    // The old connection is dropped first, so the second login has to make a new TLS handshake and
    // judge the certificate again. The calls were cleared before it, so a sheet from the first
    // login cannot be mistaken for a new one.
    tw->protocol.reset();
    set_state(tw, WindowState::NOT_CONNECTED);
    ASSERT_EQ(Connect(server, server.account().name, server.account().password), 0);
    ASSERT_TRUE(RunUntilState({WindowState::GETTING_WD, WindowState::NOT_CONNECTED}));
    EXPECT_EQ(tw->ludra_state, WindowState::GETTING_WD);
    EXPECT_FALSE(Called("ShowCertificateTrustSheet"));

    // A server on the same host with another certificate: asked again.
    VsftpdServer other({.anonymous = false, .localUser = true, .security = FtpSecurity::explicitTls});
    ASSERT_TRUE(other.start());
    // A precondition of the last part: if both servers had the same certificate, the missing or
    // repeated question would prove nothing about pinning.
    ASSERT_NE(other.certificate().der(), server.certificate().der());
    tw->protocol.reset();
    set_state(tw, WindowState::NOT_CONNECTED);
    ASSERT_EQ(Connect(other, other.account().name, other.account().password), 0);
    ASSERT_TRUE(RunUntilState({WindowState::CONNECTING_ASK_SSL_CERT_ERROR, WindowState::GETTING_WD,
                               WindowState::NOT_CONNECTED}));
    EXPECT_EQ(tw->ludra_state, WindowState::CONNECTING_ASK_SSL_CERT_ERROR);
}

TEST_F(LoginWindowTest, ServerThatAsksForAnAccountGetsTheTypedOne)
{
    test_peers::ScriptedFtpServer server;
    server.setAccount("joe", "secret");
    // The scripted replies turn the login into three steps: the right password is answered with
    // 332 instead of 230, and the login is complete once ACCT has been sent.
    server.setReply("PASS", {"332 Need account for login."});
    server.setReply("ACCT", {"230 Logged in."});
    ASSERT_TRUE(server.start());
    ASSERT_EQ(Connect(server.port(), false, "joe", std::string("secret")), 0);
    ASSERT_TRUE(RunUntilState({WindowState::CONNECTING_ASK_PASS, WindowState::NOT_CONNECTED}));
    ASSERT_EQ(tw->ludra_state, WindowState::CONNECTING_ASK_PASS);
    EXPECT_TRUE(Called("AskPasswordSheet"));
    // Answers the open question as the password sheet would; the text goes out as the argument of
    // ACCT.
    store_answer(tw, "project-7");
    // Leaving the question for either of the two later states is enough. The test is about the
    // login, so it does not wait for the folder.
    ASSERT_TRUE(RunUntilState({WindowState::GETTING_INFO, WindowState::GETTING_WD, WindowState::NOT_CONNECTED}));
    EXPECT_NE(tw->ludra_state, WindowState::NOT_CONNECTED);
    const auto commands = server.commands();
    // The server's log hides the argument, so this shows that ACCT was sent but not that its text
    // was the typed one.
    EXPECT_NE(std::find(commands.begin(), commands.end(), "ACCT <hidden>"), commands.end())
        << ::testing::PrintToString(commands);
}

// A name for the scripted server other than the loopback names, which never
// get the clear-text warning.
struct NamedLoopback : transport::HostResolver {
    transport::HostLookupAnswer LookUpAddresses(const std::string&) override { return {{}, {{2, 0x7F000001}}, {}}; }
    // The reverse lookup gives the same made-up name, so the address does not turn back into a
    // loopback name.
    transport::HostLookupAnswer LookUpNames(uint32_t) override { return {{}, {}, {"ftp.test"}}; }
};

TEST_F(LoginWindowTest, DisconnectOnTheClearTextWarningSendsNoPassword)
{
    test_peers::ScriptedFtpServer server;
    server.setAccount("joe", "secret");
    ASSERT_TRUE(server.start());
    WarnInsecurePassword.Set(true);
    transport::InstallHostResolver(std::make_shared<NamedLoopback>());
    ClearRecordedCalls();
    AnswerOKCancelAlerts(true);  // "Disconnect"
    auto spec = boost::make_shared<RemoteItemSpec>(IProtocol::FTP, "ftp.test", server.port(), "joe",
                                                   std::string("secret"), "", nullptr);
    ASSERT_EQ(StartWindowLogin(tw, spec), 0);
    // The result is kept and not asserted at once: the preference and the resolver are global, and
    // an early return would leave them changed for the following tests.
    const bool ended = RunUntilState({WindowState::NOT_CONNECTED, WindowState::GETTING_WD, WindowState::IDLE_DISC});
    WarnInsecurePassword.Set(false);
    transport::InstallHostResolver(nullptr);
    ASSERT_TRUE(ended) << tw->ludra_state;
    EXPECT_EQ(tw->ludra_state, WindowState::NOT_CONNECTED);
    EXPECT_FALSE(tw->protocol);
    size_t warnings = 0;
    // The comparison adds 0 or 1, so this counts the alerts of that kind and skips others.
    for (const RecordedAlert& alert : RecordedAlerts()) warnings += alert.kind == "RunOKCancelAlert";
    EXPECT_EQ(warnings, 1u);
    const auto commands = server.commands();
    // The two counts place the warning in the login: the user name had gone out once, and the
    // password had not been sent when the user disconnected.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "USER joe"), 1) << ::testing::PrintToString(commands);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "PASS <hidden>"), 0) << ::testing::PrintToString(commands);
}

// A challenge login asks on the window's password sheet, with the
// challenge in the prompt; the typed pass phrase gives the one-time
// password, which is the only answer the server takes.
TEST_F(LoginWindowTest, OneTimePasswordChallengeLogsInWithTheTypedPassPhrase)
{
    const std::string message = "Response to otp-md5 499 ke1234 ext required for joe.";
    // The text is cut from "otp-" on, so the calculation gets "otp-md5 499 ke1234 ext required for
    // joe." without the words before it. The expected response is worked out here with the same
    // function and pass phrase.
    const std::string response = ComputeOTPResponse(message.substr(message.find("otp-")), "typed pass phrase");
    ASSERT_FALSE(response.empty());
    test_peers::ScriptedFtpServer server;
    server.setAccount("joe", "secret");
    server.setReply("USER", {"331 " + message});
    // Any PASS is refused by default, and the entry below accepts the one with the computed
    // response. A login that sent the pass phrase itself would therefore fail.
    server.setReply("PASS", {"530 Login incorrect."});
    server.setReply("PASS " + response, {"230 Logged in."});
    ASSERT_TRUE(server.start());
    InstallWindowChallengePrompt();
    ASSERT_EQ(Connect(server.port(), false, "joe", std::string("***CHALLENGE***")), 0);
    // Waits for the sheet and not for a window state; a login that fails before asking ends the
    // wait as well.
    const bool asked = platform::RunLoop::Main().runUntil(
        [&] { return fakes.glue->openSheet.has_value() || tw->ludra_state == WindowState::NOT_CONNECTED; },
        std::chrono::seconds(20));
    // The wait can also end without a sheet, when the login failed, and the optional must not be
    // read then.
    if (asked && fakes.glue->openSheet) {
        EXPECT_NE(fakes.glue->openSheet->message.find("otp-md5 499 ke1234"), std::string::npos)
            << fakes.glue->openSheet->message;
        fakes.glue->AnswerOK("typed pass phrase");
    }
    const bool ended = RunUntilState({WindowState::GETTING_INFO, WindowState::GETTING_WD, WindowState::NOT_CONNECTED});
    // The prompt is a global hook, so it is removed before the assertions on the two waits, which
    // may return early.
    InstallChallengeResponsePrompt(nullptr);
    ASSERT_TRUE(asked);
    ASSERT_TRUE(ended);
    EXPECT_NE(tw->ludra_state, WindowState::NOT_CONNECTED);
    const auto commands = server.commands();
    // A single PASS means that the response was right at the first try and that the placeholder
    // password was not sent before it.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "PASS <hidden>"), 1) << ::testing::PrintToString(commands);
}

TEST_F(LoginWindowTest, ProftpdAccountLogsInInClearText)
{
    test_peers::ProftpdServer server({.anonymous = false, .localUser = true});
    ASSERT_TRUE(server.start());
    ASSERT_EQ(Connect(server, server.account().name, server.account().password), 0);
    ASSERT_TRUE(RunUntilState({WindowState::GETTING_WD, WindowState::NOT_CONNECTED}));
    EXPECT_EQ(tw->ludra_state, WindowState::GETTING_WD);
    EXPECT_EQ(tw->home_dir[0], '/');
}

TEST_F(RetryWindowTest, KilledSessionIsRetriedOnANewConnectionInTheSameFolder)
{
    for (bool proftpd : {false, true}) {
        SCOPED_TRACE(proftpd ? "proftpd" : "vsftpd");
        // Held through the base class, so the same steps run against both servers. It lives inside
        // the loop, so one server is gone before the next pass starts another.
        std::unique_ptr<FtpPeerServer> server;
        if (proftpd) {
            server = std::make_unique<test_peers::ProftpdServer>(
                test_peers::FtpServerOptions{.anonymous = false, .localUser = true});
        } else {
            server = std::make_unique<VsftpdServer>(test_peers::FtpServerOptions{.anonymous = false, .localUser = true});
        }
        ASSERT_TRUE(server->start());
        LogInAndStartAStep(*server, server->port());
        // Copies the text out of the window's buffer, because the reconnection may write to that
        // buffer before the comparison.
        const std::string folder = tw->work_dir;
        // Removes the calls of the first login, so that the progress states checked after the
        // retry must come from the reconnection.
        EngineCalls().clear();
        KillSessionsAndFailTheStep(*server);
        ExpectReconnectedToTheStep();
        EXPECT_EQ(std::string(tw->work_dir), folder);
        // The number is built from ECONNRESET and not written out, since its value differs between
        // platforms; on Linux the line reads "derr = 1, 104".
        EXPECT_NE(Transcript().find("retry_failed_operation derr = 1, " + std::to_string(ECONNRESET)),
                  std::string::npos);
        // The same cleanup as in TearDown, needed here too because the second pass logs in with
        // the same window.
        tw->retrying = false;
        tw->protocol.reset();
        set_state(tw, WindowState::NOT_CONNECTED);
    }
}

TEST_F(RetryWindowTest, ImplicitTlsRetryReconnectsWithThePinnedCertificate)
{
    const test_peers::FtpServerOptions options{.anonymous = false, .localUser = true,
                                               .security = FtpSecurity::implicitTls};
    for (bool proftpd : {false, true}) {
        SCOPED_TRACE(proftpd ? "proftpd" : "vsftpd");
        // Makes two servers of the same kind in each pass: the one whose certificate gets accepted
        // and a stranger to compare with.
        auto makeServer = [&]() -> std::unique_ptr<FtpPeerServer> {
            if (proftpd) return std::make_unique<test_peers::ProftpdServer>(options);
            return std::make_unique<VsftpdServer>(options);
        };
        auto server = makeServer();
        ASSERT_TRUE(server->start());
        {
            // The window connects to port 990, and the relay passes the traffic on to the port the
            // server really listens on. The relay sits in its own block because it must release
            // port 990 before the second relay can listen there.
            ftp_test::PortRelay relay(kImplicitTLSPort, server->port());
            ASSERT_TRUE(relay.listening()) << "port 990 stayed taken";
            EngineCalls().clear();
            LogInAndStartAStep(*server, kImplicitTLSPort);
            EXPECT_TRUE(Called("ShowCertificateTrustSheet"));
            EXPECT_TRUE(IsDataChannelProtected(tw));

            // The retry's new connection: the same certificate, no question.
            EngineCalls().clear();
            // The relay stays up while the sessions die, so the reconnection reaches the same
            // server through the same port.
            KillSessionsAndFailTheStep(*server);
            ExpectReconnectedToTheStep();
            EXPECT_FALSE(Called("ShowCertificateTrustSheet"));
            tw->retrying = false;
            tw->protocol.reset();
            set_state(tw, WindowState::NOT_CONNECTED);
        }

        // Another server behind the same address with its own certificate: asked again.
        auto other = makeServer();
        // Host and port are now exactly those of the first server, so the certificate is the one
        // thing that can bring the question back.
        ASSERT_TRUE(other->start());
        ftp_test::PortRelay relay(kImplicitTLSPort, other->port());
        ASSERT_TRUE(relay.listening()) << "port 990 stayed taken";
        EngineCalls().clear();
        ASSERT_EQ(Connect(kImplicitTLSPort, true, other->account().name, other->account().password), 0);
        ASSERT_TRUE(RunUntilState({WindowState::CONNECTING_ASK_SSL_CERT_ERROR, WindowState::GETTING_WD,
                                   WindowState::NOT_CONNECTED}));
        EXPECT_EQ(tw->ludra_state, WindowState::CONNECTING_ASK_SSL_CERT_ERROR);
        tw->protocol.reset();
        set_state(tw, WindowState::NOT_CONNECTED);
    }
}

}  // namespace
