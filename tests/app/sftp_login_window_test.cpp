// A transfer window logging in to sshd on loopback through ssh, the askpass
// helper, the prompt receiver and the engine's answers: saved and typed
// passwords, keyboard-interactive, a key with a passphrase, unknown and
// changed host keys, a server that allows one try, and ssh killed while
// the user is being asked.
#include "app/ssh_prompt_helper.h"
#include "ssh_prompt_receiver.h"
#include "engine/commands/command_steps.h"
#include "engine/commands/commands.h"
#include "engine/commands/do_command.h"
#include "engine/window/engine_clock.h"
#include "engine/window/poll_step.h"
#include "engine/connect/sftp_engines.h"
#include "engine/connect/ssh_prompts.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "model/protocol.h"
#include "peers/sshd_server.h"
#include "platform/bundle.h"
#include "platform/run_loop.h"
#include "prefs/preferences_table.h"
#include "protocol/gftp.h"
#include "support/engine/engine_window_test.h"
#include "support/engine/window_login.h"
#include "transport/child_exit.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace test_support;
using namespace WindowState;
using test_peers::SshdServer;

namespace {

// Runs real logins against an sshd on loopback and judges them by the state the window ends in,
// the sheets it opens and the engine calls recorded. A test starts a server, sets ssh's options
// with UseClientOptions, calls Connect, and then lets RunUntilLoggedInOrAsked turn the main loop.
// If that stops at a sheet, the test answers it and turns the loop again. The options must be set
// before Connect, because they go to engines made afterwards. The window record and the fake
// glue's open sheet are the state that the helpers and tests share.
std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SFTPLoginWindowTest : public EngineWindowTest {
protected:
    SFTPLoginWindowTest() : EngineWindowTest(false) {}
    // The base sets up first, so what is installed here is what stands when the test body begins.
    // If the receiver does not start, the fatal assertion skips the body, but TearDown still runs.
    void SetUp() override
    {
        EngineWindowTest::SetUp();
        InstallEngineClock(nullptr);      // real ticks
        InstallCommandSteps(nullptr);     // the engine's own connection error path
        receiver = e2e::StartSSHPromptReceiver();
        ASSERT_TRUE(receiver);
        // Set for each test, because the unknown-host test leaves this preference false after its
        // second pass.
        AskAboutUnknownHosts.Set(true);
    }
    void TearDown() override
    {
        // Some tests drop the protocol themselves at the end of a pass, so it can be null here.
        // The base's TearDown comes last, since the steps before it still use the window and the
        // fakes. The child-exit handler and the ssh options are cleared so that the next test does
        // not inherit them.
        if (tw->protocol) tw->protocol->ftp_reset();
        fakes.glue->openSheet.reset();
        RunPendingWork();
        transport::SetChildExitHandler({});
        SetSSHOptionsForNewEngines({});
        receiver.reset();
        EngineWindowTest::TearDown();
    }

    // ssh's own options: no configuration file, this known-hosts file, and
    // the server's user key or no key at all.
    void UseClientOptions(const SshdServer& server, const std::filesystem::path& knownHosts, bool key)
    {
        std::vector<std::string> options = {"-F", "none", "-o", "UserKnownHostsFile=" + knownHosts.string(),
                                            "-o", "GlobalKnownHostsFile=/dev/null", "-o", "ConnectTimeout=10"};
        // With a key, ssh is held to that one identity and to publickey, so neither an agent's
        // other keys nor a password can log in instead. Without one, publickey is off, so the
        // login has to go through a password or keyboard-interactive.
        if (key) {
            options.insert(options.end(), {"-i", server.userKeyFile().string(), "-o", "IdentitiesOnly=yes", "-o",
                                           "PreferredAuthentications=publickey"});
        } else {
            options.insert(options.end(), {"-o", "PubkeyAuthentication=no"});
        }
        SetSSHOptionsForNewEngines(options);
    }

    // No value for the password means that none is saved, which differs from a saved password that
    // is wrong. The assertion inside returns from this function only, so the calling test still
    // goes on to its wait.
    void Connect(const SshdServer& server, std::optional<std::string> password)
    {
        auto spec = boost::make_shared<RemoteItemSpec>(IProtocol::SFTP, server.host(), server.port(), server.login(),
                                                       password, "", nullptr);
        ASSERT_EQ(StartWindowLogin(tw, spec), 0);
    }

    // Runs the main loop until the window has logged in (or given up), or
    // until a sheet waits for an answer. A window that logs in may pass
    // through GETTING_WD between two looks: any state after the login counts.
    void RunUntilLoggedInOrAsked()
    {
        // Call this after Connect: a window still in NOT_CONNECTED, or a sheet still open, ends
        // the wait at once. The result is not returned, so a time-out shows only in the state and
        // sheet checks that follow.
        platform::RunLoop::Main().runUntil(
            [&] { return fakes.glue->openSheet.has_value() || LoggedIn() || tw->ludra_state == NOT_CONNECTED; },
            std::chrono::seconds(30));
    }
    // Logged in: the window has gone on to its folder, is listing it, or is
    // at rest in it.
    bool LoggedIn() const
    {
        return tw->ludra_state == GETTING_WD || tw->ludra_state == GETTING_LIST || tw->ludra_state == IDLE;
    }
    std::string Sheet() const
    {
        if (!fakes.glue->openSheet) return "(no sheet)";
        return fakes.glue->openSheet->message + " | " + fakes.glue->openSheet->explanation.value_or("");
    }

    std::unique_ptr<SSHPromptHelper> receiver;
};

TEST_F(SFTPLoginWindowTest, PasswordLoginsTakeTheSavedPasswordOrAskForOne)
{
    // Each pass turns on just one of the two methods: false gives passwordLogin alone, true gives
    // keyboardInteractive alone.
    for (bool keyboardInteractive : {false, true}) {
        SCOPED_TRACE(keyboardInteractive ? "keyboard-interactive" : "password");
        SshdServer server({.passwordLogin = !keyboardInteractive, .keyboardInteractive = keyboardInteractive});
        ASSERT_TRUE(server.start());
        UseClientOptions(server, server.knownHostsFile(), false);

        // An earlier login leaves the window in a state that LoggedIn accepts, so each new login
        // starts from NOT_CONNECTED.
        set_state(tw, NOT_CONNECTED);
        Connect(server, server.account().password);
        RunUntilLoggedInOrAsked();
        EXPECT_TRUE(LoggedIn()) << tw->ludra_state << " " << Sheet() << server.logTail();
        EXPECT_FALSE(Called("AskPasswordForCurrentServer"));
        tw->protocol.reset();

        // No saved password: the empty one is tried, then the user is asked.
        set_state(tw, NOT_CONNECTED);
        Connect(server, std::nullopt);
        RunUntilLoggedInOrAsked();
        ASSERT_TRUE(fakes.glue->openSheet) << tw->ludra_state << server.logTail();
        EXPECT_TRUE(Called("AskPasswordForCurrentServer sftp://"));
        fakes.glue->AnswerOK(server.account().password);
        RunUntilLoggedInOrAsked();
        EXPECT_TRUE(LoggedIn()) << tw->ludra_state << " " << Sheet() << server.logTail();
        tw->protocol.reset();
        // The calls recorded in this pass include the password question, and would fail the next
        // pass's check that a saved password asks nothing.
        EngineCalls().clear();
    }
}

TEST_F(SFTPLoginWindowTest, WrongSavedPasswordFailsWithoutAsking)
{
    SshdServer server({.passwordLogin = true});
    ASSERT_TRUE(server.start());
    UseClientOptions(server, server.knownHostsFile(), false);
    Connect(server, std::string("not the password"));
    RunUntilLoggedInOrAsked();
    // The wait also ends on a sheet or after 30 seconds, so the state is checked to show that the
    // attempt really gave up.
    EXPECT_EQ(tw->ludra_state, NOT_CONNECTED);
    EXPECT_EQ(tw->connect_error.GetCode(), -30003);
    EXPECT_FALSE(Called("AskPasswordForCurrentServer"));
}

TEST_F(SFTPLoginWindowTest, KeyPassphraseIsAskedForWithSSHsPrompt)
{
    SshdServer server({.userKeyPassphrase = "key passphrase"});
    ASSERT_TRUE(server.start());
    UseClientOptions(server, server.knownHostsFile(), true);
    Connect(server, std::nullopt);
    RunUntilLoggedInOrAsked();
    ASSERT_TRUE(fakes.glue->openSheet) << tw->ludra_state << server.logTail();
    EXPECT_NE(fakes.glue->openSheet->message.find("Enter passphrase for key"), std::string::npos) << Sheet();
    fakes.glue->AnswerOK("key passphrase");
    RunUntilLoggedInOrAsked();
    EXPECT_TRUE(LoggedIn()) << tw->ludra_state << " " << Sheet() << server.logTail();
}

TEST_F(SFTPLoginWindowTest, UnknownHostIsShownWithItsKeyUnlessTheUserOptedOut)
{
    SshdServer server;
    ASSERT_TRUE(server.start());
    const std::string knownName = "[127.0.0.1]:" + std::to_string(server.port());
    for (bool ask : {true, false}) {
        SCOPED_TRACE(ask ? "asked" : "opted out");
        AskAboutUnknownHosts.Set(ask);
        // Each pass has its own known-hosts file. With a shared one, the key accepted in the first
        // pass would make the host known in the second, and opting out would go untested.
        const auto knownHosts = server.folder() / (ask ? "asked_known_hosts" : "trusting_known_hosts");
        UseClientOptions(server, knownHosts, true);
        set_state(tw, NOT_CONNECTED);
        Connect(server, std::nullopt);
        RunUntilLoggedInOrAsked();
        if (ask) {
            ASSERT_TRUE(fakes.glue->openSheet) << tw->ludra_state << server.logTail();
            EXPECT_NE(fakes.glue->openSheet->message.find("\"" + knownName + "\""), std::string::npos) << Sheet();
            EXPECT_NE(Sheet().find("The ED25519 host key is SHA256:"), std::string::npos) << Sheet();
            fakes.glue->AnswerOK();
            RunUntilLoggedInOrAsked();
        }
        // This also covers the opted-out pass: a sheet would have ended the wait before the login,
        // and LoggedIn would be false.
        EXPECT_TRUE(LoggedIn()) << tw->ludra_state << " " << Sheet() << server.logTail();
        EXPECT_NE(ReadFile(knownHosts).find(server.hostPublicKey().substr(0, 40)), std::string::npos);
        tw->protocol.reset();
    }
}

TEST_F(SFTPLoginWindowTest, ChangedHostKeyIsReplacedWhenTheUserAgrees)
{
    SshdServer server;
    ASSERT_TRUE(server.start());
    UseClientOptions(server, server.knownHostsFile(), true);
    // Read before replaceHostKey, because the same call returns the new key afterwards. Both are
    // needed to check the known-hosts file at the end.
    const std::string oldKey = server.hostPublicKey();
    ASSERT_TRUE(server.replaceHostKey());
    const std::string newKey = server.hostPublicKey();
    ASSERT_NE(oldKey, newKey);

    Connect(server, std::nullopt);
    RunUntilLoggedInOrAsked();
    ASSERT_TRUE(fakes.glue->openSheet) << tw->ludra_state << server.logTail();
    // Here the attempt is already over when the sheet appears, unlike a password question, which
    // is asked while ssh is still connecting.
    EXPECT_EQ(tw->ludra_state, NOT_CONNECTED);
    const std::string knownName = "[127.0.0.1]:" + std::to_string(server.port());
    EXPECT_NE(fakes.glue->openSheet->message.find("\"" + knownName + "\""), std::string::npos) << Sheet();
    EXPECT_NE(Sheet().find("The new ED25519 host key is SHA256:"), std::string::npos) << Sheet();

    // Connect: ssh-keygen takes the old key out of the test's file, and the
    // new one, ssh's question for which is answered without a second sheet.
    fakes.glue->AnswerOK();
    // RunUntilLoggedInOrAsked would not do here: the window may still be in NOT_CONNECTED after
    // the answer, and that would end the wait before the new attempt got going. A second sheet
    // does end this wait, and then fails the login check.
    platform::RunLoop::Main().runUntil([&] { return LoggedIn() || fakes.glue->openSheet.has_value(); },
                                       std::chrono::seconds(30));
    EXPECT_TRUE(LoggedIn()) << tw->ludra_state << " " << Sheet() << server.logTail();
    const std::string known = ReadFile(server.knownHostsFile());
    EXPECT_EQ(known.find(oldKey.substr(0, 60)), std::string::npos) << known;
    EXPECT_NE(known.find(newKey.substr(0, 60)), std::string::npos) << known;
}

TEST_F(SFTPLoginWindowTest, ServerAllowingOneTryGetsTheTypedPasswordInANewAttempt)
{
    // sshd drops a connection that has used up its allowed tries, so with a limit of one the typed
    // password cannot follow the empty one on the same connection.
    SshdServer server({.passwordLogin = true, .maxAuthTries = 1});
    ASSERT_TRUE(server.start());
    UseClientOptions(server, server.knownHostsFile(), false);
    Connect(server, std::nullopt);
    RunUntilLoggedInOrAsked();
    ASSERT_TRUE(fakes.glue->openSheet) << tw->ludra_state << server.logTail();
    // The empty password used the one try; the question came in a second attempt.
    EXPECT_EQ(EngineCallsStartingWith("SetTransferWindowTitle").size(), 2u);
    fakes.glue->AnswerOK(server.account().password);
    RunUntilLoggedInOrAsked();
    EXPECT_TRUE(LoggedIn()) << tw->ludra_state << " " << Sheet() << server.logTail();
}

TEST_F(SFTPLoginWindowTest, SSHKilledWhileTheUserIsAskedFailsTheAttemptAsConnectionLost)
{
    SshdServer server({.passwordLogin = true});
    ASSERT_TRUE(server.start());
    UseClientOptions(server, server.knownHostsFile(), false);
    Connect(server, std::nullopt);
    RunUntilLoggedInOrAsked();
    ASSERT_TRUE(fakes.glue->openSheet) << tw->ludra_state << server.logTail();
    ASSERT_EQ(tw->ludra_state, CONNECTING_CONTINUED);
    // The process id must be positive before it goes to kill, where 0 would signal the test's own
    // process group and -1 every process it may signal.
    ASSERT_GT(tw->protocol->ftp_child_pid(), 0);
    ASSERT_EQ(::kill(tw->protocol->ftp_child_pid(), SIGKILL), 0);
    // Waits on the state alone, since the password sheet is already open and would end
    // RunUntilLoggedInOrAsked at once.
    platform::RunLoop::Main().runUntil([&] { return tw->ludra_state == NOT_CONNECTED; }, std::chrono::seconds(20));
    EXPECT_EQ(tw->ludra_state, NOT_CONNECTED);
    // The same code must be stored on the window and shown to the user in the error sheet.
    EXPECT_EQ(tw->connect_error.GetCode(), 24107);
    EXPECT_TRUE(Called("ErrorSheet 24107"));
}

}  // namespace
