// The FTP engine against a scripted server: reply forms real servers do not
// show on demand, the security probes, refused TLS, commands that would
// smuggle a second command, one-time-password challenges and every kind of
// FTP proxy.
#include "ftp_engine_driver.h"

#include "core/services_text_window.h"
#include "core/transcript.h"
#include "peers/scripted_ftp_server.h"
#include "prefs/preferences_table.h"
#include "protocol/ftp/one_time_password.h"
#include "protocol/ftp/routes.h"
#include "support/headless_services.h"
#include "support/memory_proxy_keychain.h"
#include "support/recording_challenge_prompt.h"
#include "transport/host_lookup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using test_peers::FtpProxy;
using test_peers::FtpProxyType;
using test_peers::ScriptedFtpServer;

namespace {

constexpr const char* kUser = "scripted";
constexpr const char* kPassword = "Scr1pted-pw";

// Counts the commands that begin with word, so arguments may follow: "AUTH" also counts "AUTH
// TLS". The match starts at the first letter, so "PWD" does not count "XPWD".
size_t Count(const std::vector<std::string>& commands, const std::string& word)
{
    return static_cast<size_t>(std::count_if(commands.begin(), commands.end(), [&](const std::string& line) {
        return line.compare(0, word.size(), word) == 0;
    }));
}

// The fixture's server knows one account but is not started here, because a case scripts its
// greeting and replies first and then calls start(). Preferences, the host resolver and the
// challenge prompt are global, so TearDown resets them for the next case.
class ScriptedServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_support::MemoryProxyKeychain::Install();
        server.setAccount(kUser, kPassword);
    }
    void TearDown() override
    {
        WarnCleartextSecureServer.Set(false);
        WarnInsecurePassword.Set(false);
        UseProxyServer.Set(false);
        ProxyServer.Set("");
        ProxyUsername.Set("");
        ProxyPassword.Set("");
        // Null withdraws a resolver or prompt that a case installed, so it cannot answer for a
        // later one.
        transport::InstallHostResolver(nullptr);
        InstallChallengeResponsePrompt(nullptr);
    }

    // The port is read at the moment of the call, and the cases call this after server.start().
    ftp_test::Login AccountLogin() const
    {
        ftp_test::Login login;
        login.port = server.port();
        login.user = kUser;
        login.password = kPassword;
        return login;
    }

    // The server's message after a raw command, or the failure.
    std::string RawReply(FTP& engine, const char* command)
    {
        // The zeroed buffer makes the returned text a valid string even if the command fails
        // before writing a reply. A DomainError tests true when there is an error, so EXPECT_FALSE
        // here, as elsewhere, expects success.
        char reply[4096] = {};
        const DomainError result = ftp_test::Drive([&] { return engine.ftp_cmd(command, reply); });
        EXPECT_FALSE(result) << command << ": " << result.GetCode();
        return reply;
    }

    ScriptedFtpServer server;
};

TEST_F(ScriptedServer, MultiLineRepliesBecomeOneMessage)
{
    // Codes and their separators are removed from the message, while other leading spaces stay. In
    // SITE the 450 line has the form of a final reply, but its code differs from the opening 200,
    // so it neither ends the reply nor makes it an error. In STAT the last line has a hyphen after
    // its code and must still end the reply.
    const struct {
        const char* command;
        std::vector<std::string> lines;
        const char* message;
    } cases[] = {
        {"HELP", {"214-Welcome", "214 Ready"}, "Welcome\nReady"},
        {"STAT", {"211-Status of the server", "a line without a code", "211- End of STAT"},
         "Status of the server\na line without a code\n End of STAT"},
        {"SITE", {"200-start", "450 looks like a reply", "200-still going", "200 end"},
         "start\nlooks like a reply\nstill going\nend"},
        {"NOOP", {"230-first", " middle", "230 last"}, "first\n middle\nlast"},
    };
    for (const auto& c : cases) server.setReply(c.command, c.lines);
    ASSERT_TRUE(server.start());
    auto engine = ftp_test::MakeEngine();
    ASSERT_FALSE(ftp_test::LogIn(*engine, AccountLogin()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(RawReply(*engine, c.command), c.message);
        // If a reply were taken as finished too early, its remaining lines would be read as the
        // answer to the next command.
        EXPECT_EQ(engine->RepliesOutstanding(), 0);
    }
}

TEST_F(ScriptedServer, MultiLineRepliesAreShownInTheServerMessagesWindow)
{
    server.setGreeting({"220-Welcome to the test", "plain text line", "220 Ready"});
    ASSERT_TRUE(server.start());
    DisplayMessages.Set(true);
    // This starts empty and is filled in through the pointer given to ftp_prepare. After the login
    // it must refer to a real window.
    TextWindowRef messages;
    auto engine = ftp_test::MakeEngine();
    ASSERT_FALSE(ftp_test::Drive([&] { return engine->ftp_prepare("127.0.0.1", 0, 1, &messages); }));
    char password[100] = "Scr1pted-pw";
    ASSERT_FALSE(ftp_test::Drive(
        [&] { return engine->ftp_open("127.0.0.1", server.port(), kUser, password, 0, false, false); }));
    DisplayMessages.Set(false);
    ASSERT_TRUE(messages);
    const auto state = test_support::TextWindowState(messages);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->title, "127.0.0.1 messages");
    // Unlike the message of a raw command, the window keeps the codes and hyphens. Each line ends
    // in a carriage return, and one more follows the whole greeting.
    EXPECT_EQ(state->text, "220-Welcome to the test\rplain text line\r220 Ready\r\r");
    EXPECT_TRUE(state->visible);
}

TEST_F(ScriptedServer, GreetingThatAsksToWaitThenWelcomes)
{
    // The 120 is only an interim reply, so the engine must read on to the final 220 line. Taking
    // 120 as the whole greeting would leave the 220 to be read as the answer to the first command.
    server.setGreeting({"120 Ready in a moment", "220-Welcome", "220 Ready"});
    ASSERT_TRUE(server.start());
    auto engine = ftp_test::MakeEngine();
    EXPECT_FALSE(ftp_test::LogIn(*engine, AccountLogin()));
}

TEST_F(ScriptedServer, BareQuotedWorkingFolderOfTheResidentServer)
{
    server.setGreeting({"220 Macintosh Resident FTP server, ready"});
    // This reply has no code at all. Once the greeting has identified the resident server, the
    // engine must accept the quoted path and report 257 as if the server had sent it.
    server.setReply("PWD", {"\"Macintosh HD:Folder\""});
    ASSERT_TRUE(server.start());
    auto engine = ftp_test::MakeEngine();
    ASSERT_FALSE(ftp_test::LogIn(*engine, AccountLogin()));
    EXPECT_EQ(engine->ServerType(), serverType_MacintoshResident);
    char folder[512];
    ASSERT_FALSE(ftp_test::Drive([&] { return engine->ftp_pwd(folder, sizeof folder); }));
    EXPECT_STREQ(folder, "Macintosh HD:Folder");
    EXPECT_EQ(engine->ReplyCode(), 257);
}

TEST_F(ScriptedServer, RefusedWorkingFolderCommandFallsBackToTheXForm)
{
    server.setReply("PWD", {"500 PWD not understood"});
    server.setReply("SYST", {"215 Windows_NT version 5.0"});
    ASSERT_TRUE(server.start());
    auto engine = ftp_test::MakeEngine();
    ASSERT_FALSE(ftp_test::LogIn(*engine, AccountLogin()));
    char folder[512];
    // The call also fetches the working folder: PWD is refused, and the server's own answer to
    // XPWD supplies the "/".
    ASSERT_FALSE(ftp_test::Drive([&] { return engine->ftp_syst(folder, sizeof folder); }));
    EXPECT_EQ(engine->ServerType(), serverType_WindowsNT);
    EXPECT_STREQ(folder, "/");
    ASSERT_FALSE(ftp_test::Drive([&] { return engine->ftp_tickle(); }));
    const auto commands = server.commands();
    // The refusal is remembered. PWD is sent once, and the tickle goes straight to XPWD, which
    // makes two of those.
    EXPECT_EQ(Count(commands, "PWD"), 1u);
    EXPECT_EQ(Count(commands, "XPWD"), 2u);
}

TEST_F(ScriptedServer, UnknownServerIsNamedByItsWorkingFolder)
{
    // The SYST text decides when it names a known system, so the first case stays UNIX. Otherwise
    // the form of the folder decides: "/home" gives NetWare and "DISK$USER:[ME]" gives VMS.
    const struct {
        const char* syst;
        const char* pwd;
        int serverType;
    } cases[] = {
        {"215 UNIX Type: L8", "257 \"/home\" is the folder", serverType_UNIX},
        {"215 Something else", "257 \"/home\"", serverType_NetWare},
        {"215 Something else", "257 \"DISK$USER:[ME]\"", serverType_VMS},
        {"500 SYST not understood", "500 no", serverType_Unknown},  // still succeeds
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.syst + std::string(" / ") + c.pwd);
        ScriptedFtpServer scripted;
        scripted.setReply("SYST", {c.syst});
        scripted.setReply("PWD", {c.pwd});
        // XPWD gets the same answer as PWD, so in the last case the fallback finds no folder
        // either and the type stays unknown.
        scripted.setReply("XPWD", {c.pwd});
        ASSERT_TRUE(scripted.start());
        auto engine = ftp_test::MakeEngine();
        ftp_test::Login login;
        login.port = scripted.port();
        ASSERT_FALSE(ftp_test::LogIn(*engine, login));
        char folder[512] = {};
        EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_syst(folder, sizeof folder); }));
        EXPECT_EQ(engine->ServerType(), c.serverType);
    }
}

TEST_F(ScriptedServer, RawProtectionCommandsAndAccount)
{
    server.setReply("PROT", {"200 Protection level set"});
    server.setReply("PBSZ", {"200 PBSZ=0"});
    server.setReply("ACCT", {"230 Account accepted"});
    ASSERT_TRUE(server.start());
    auto engine = ftp_test::MakeEngine();
    ASSERT_FALSE(ftp_test::LogIn(*engine, AccountLogin()));
    // The engine has to follow PROT in raw commands too, in capitals or small letters. Otherwise
    // its view of whether data is protected would differ from the server's.
    EXPECT_FALSE(engine->ftp_data_protected());
    RawReply(*engine, "PROT P");
    EXPECT_TRUE(engine->ftp_data_protected());
    RawReply(*engine, "prot C");
    EXPECT_FALSE(engine->ftp_data_protected());
    RawReply(*engine, "PBSZ 16");
    // Asking for 0 agrees with the scripted "PBSZ=0", so the stored size must be 0 whatever the
    // raw PBSZ 16 left behind.
    EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_pbsz(0); }));
    EXPECT_EQ(engine->ftp_protection_buffer_size(), 0u);
    EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_account("project"); }));
    // The scripted server masks the argument in its log, so this shows that ACCT arrived, not
    // which account was sent.
    EXPECT_THAT(server.commands(), Contains("ACCT <hidden>"));
}

TEST_F(ScriptedServer, ResetInTheMiddleOfAnExchangeStartsAfresh)
{
    server.setReply("STAT", {});  // never answered
    server.setReply("HELP", {"214 Help is here"});
    ASSERT_TRUE(server.start());
    auto engine = ftp_test::MakeEngine();
    ASSERT_FALSE(ftp_test::LogIn(*engine, AccountLogin()));
    char reply[4096] = {};
    // These calls are made once and outside Drive, because STAT never gets an answer to wait for.
    // The second one is issued while the first is still in progress, so the reset meets an
    // unfinished exchange.
    EXPECT_TRUE(engine->ftp_cmd("STAT", reply).IsInProgress());
    EXPECT_TRUE(engine->ftp_pbsz(0).IsInProgress());
    EXPECT_FALSE(engine->ftp_reset());
    EXPECT_FALSE(engine->ftp_connected());
    char password[100] = "Scr1pted-pw";
    ASSERT_FALSE(ftp_test::Drive(
        [&] { return engine->ftp_open("127.0.0.1", server.port(), kUser, password, 0, false, false); }));
    // The same engine must work again after the reset. If anything of STAT or PBSZ were still
    // pending, HELP would get the wrong reply. Two USER commands show two separate logins.
    EXPECT_EQ(RawReply(*engine, "HELP"), "Help is here");
    EXPECT_EQ(Count(server.commands(), "USER"), 2u);
}

TEST_F(ScriptedServer, ServerThatDropsTheProbeIsReconnectedWithoutIt)
{
    // With this preference on, the engine sends ADAT before it logs in, to see how the server
    // reacts.
    WarnCleartextSecureServer.Set(true);
    server.dropOn("ADAT");
    ASSERT_TRUE(server.start());
    auto engine = ftp_test::MakeEngine();
    ASSERT_FALSE(ftp_test::LogIn(*engine, AccountLogin()));
    const auto commands = server.commands();
    // The server hangs up at the first ADAT, before any USER. The second connection must leave the
    // probe out, since probing again would only get it dropped again.
    EXPECT_EQ(Count(commands, "ADAT"), 1u);
    EXPECT_EQ(Count(commands, "AUTH"), 0u);
    EXPECT_EQ(Count(commands, "USER"), 1u);
}

TEST_F(ScriptedServer, ProbedServerThatKnowsSecurityGetsTheWarning)
{
    WarnCleartextSecureServer.Set(true);
    // Both replies refuse the request but show that the command is known, which is enough for the
    // engine to treat the server as one that knows security.
    server.setReply("ADAT", {"503 Security data exchange not started"});
    server.setReply("AUTH", {"504 AUTH type not supported"});
    ASSERT_TRUE(server.start());
    // A name other than the loopback names: only those skip the warning.
    struct Resolver : transport::HostResolver {
        transport::HostLookupAnswer LookUpAddresses(const std::string&) override
        {
            return {{}, {{2, 0x7F000001}}, {}};
        }
        transport::HostLookupAnswer LookUpNames(uint32_t) override { return {{}, {}, {"ftp.test"}}; }
    };
    transport::InstallHostResolver(std::make_shared<Resolver>());
    auto engine = ftp_test::MakeEngine();
    ftp_test::Login login = AccountLogin();
    login.host = "ftp.test";
    // The warning arrives as an error before PASS, so the password has not been sent when the
    // caller has to decide.
    EXPECT_EQ(ftp_test::LogIn(*engine, login), ftp_errors::kPasswordInTheClearToSecureServer);
    EXPECT_EQ(Count(server.commands(), "PASS"), 0u);
    char password[100] = "Scr1pted-pw";
    // Opening again on the same engine with authCode_None goes ahead despite the warning. The
    // single PASS counted below comes from this attempt.
    EXPECT_FALSE(ftp_test::Drive([&] {
        return engine->ftp_open("ftp.test", server.port(), kUser, password, authCode_None, false, false);
    }));
    EXPECT_EQ(Count(server.commands(), "PASS"), 1u);
}

TEST_F(ScriptedServer, SecurityMechanismsEndInTheirFailures)
{
    // A 334 to AUTH only starts the exchange, so GSSAPI can still fail after it. A 534 is the
    // server's own refusal, and Kerberos V4 ends as unavailable even though the server agreed.
    const struct {
        uint8_t authCode;
        std::vector<std::string> authReply;
        DomainError result;
    } cases[] = {
        {authCode_GSSAPI, {"334 ADAT must follow"}, ftp_errors::kGSSAPIFailed},
        {authCode_GSSAPI, {"534 Refused"}, ftp_errors::kSecurityRefused},
        {authCode_KerberosV4, {"334 ADAT must follow"}, ftp_errors::kKerberosV4Unavailable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result.GetCode());
        ScriptedFtpServer scripted;
        scripted.setReply("ADAT", {"503 No security exchange yet"});
        scripted.setReply("AUTH", c.authReply);
        ASSERT_TRUE(scripted.start());
        auto engine = ftp_test::MakeEngine();
        // Without retries, the error that comes back is that of the one attempt.
        engine->SetRetryCount(0);
        ftp_test::Login login;
        login.port = scripted.port();
        login.authCode = c.authCode;
        EXPECT_EQ(ftp_test::LogIn(*engine, login), c.result);
        // A mechanism that fails must end the login; going on to USER would mean logging in
        // without the security that was asked for.
        EXPECT_EQ(Count(scripted.commands(), "USER"), 0u);
    }
}

TEST_F(ScriptedServer, RefusedAuthTLSNeverFallsBackToClearText)
{
    server.setReply("AUTH", {"500 AUTH not understood"});
    ASSERT_TRUE(server.start());
    auto engine = ftp_test::MakeEngine();
    engine->SetRetryCount(0);
    ftp_test::Login login = AccountLogin();
    login.authCode = authCode_TLS;
    EXPECT_EQ(ftp_test::LogIn(*engine, login), ftp_errors::kAUTHTLSRefused);
    // The server's reason stays readable after the failure, without its code.
    EXPECT_EQ(engine->ftp_server_message(), "AUTH not understood");
    const auto commands = server.commands();
    // One AUTH TLS and nothing after it: a user name or password sent after the refusal would
    // travel unencrypted.
    EXPECT_EQ(Count(commands, "AUTH TLS"), 1u);
    EXPECT_EQ(Count(commands, "USER"), 0u);
    EXPECT_EQ(Count(commands, "PASS"), 0u);
}

TEST_F(ScriptedServer, CommandsWithLineBreaksAreRefusedAndNothingIsSent)
{
    ASSERT_TRUE(server.start());
    auto engine = ftp_test::MakeEngine();
    ASSERT_FALSE(ftp_test::LogIn(*engine, AccountLogin()));
    // This has no line break and is refused for its length alone. Cutting it short instead would
    // name a different folder.
    const std::string tooLong(5000, 'a');
    // CR with LF, LF alone and CR alone are all tried, because a server might take any of them as
    // the end of a command and run "DELE x" as the next one.
    const std::function<DomainError()> attempts[] = {
        [&] { return engine->ftp_cwd("folder\r\nDELE x"); },
        [&] { return engine->ftp_cwd("folder\nDELE x"); },
        [&] { return engine->ftp_cmd("NOOP\r\nDELE x", nullptr); },
        [&] { return engine->ftp_account("acct\rDELE x"); },
        [&] { return engine->ftp_cwd(tooLong.c_str()); },
    };
    for (const auto& attempt : attempts) EXPECT_EQ(ftp_test::Drive(attempt), ftp_errors::kCommandRefused);
    // Refusals must leave the connection usable with nothing queued. The one NOOP counted below is
    // this call, not the refused one.
    EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_noop(); }));
    const auto commands = server.commands();
    EXPECT_EQ(Count(commands, "DELE"), 0u);
    EXPECT_EQ(Count(commands, "CWD"), 0u);
    EXPECT_EQ(Count(commands, "NOOP"), 1u);
    char password[100] = "x\r\nDELE y";
    // The password is held to the same rule during login, so a second engine logs in from the
    // start with one that contains a line break.
    auto other = ftp_test::MakeEngine();
    ftp_test::Login login = AccountLogin();
    login.password = password;
    EXPECT_EQ(ftp_test::LogIn(*other, login), ftp_errors::kCommandRefused);
    EXPECT_EQ(Count(server.commands(), "DELE"), 0u);
}

TEST_F(ScriptedServer, ChallengeAnswerIsThePassPhraseOfTheResponse)
{
    // The challenge names the hash, the sequence number 499 and the seed ke1234. The response is
    // computed from these and the pass phrase, so PASS is scripted to succeed rather than be
    // compared with the account's password.
    server.setReply("USER", {"331 Response to otp-md5 499 ke1234 ext required"});
    server.setReply("PASS", {"230 Logged in"});
    ASSERT_TRUE(server.start());
    auto prompt = test_support::RecordingChallengePrompt::Install();
    prompt->answer = "This is a test.";
    TextWindowRef transcript = GetTranscriptWindow();
    // The transcript is shared with other engines, so it is emptied to let the checks below see
    // this login only.
    test_support::ClearTextWindow(transcript);
    auto engine = ftp_test::MakeEngine();
    ftp_test::Login login = AccountLogin();
    // This marker is not sent as a password. It makes the engine show the server's challenge to
    // the prompt and use the answer.
    login.password = "***CHALLENGE***";
    ASSERT_FALSE(ftp_test::LogIn(*engine, login));
    ASSERT_EQ(prompt->challenges.size(), 1u);
    EXPECT_THAT(prompt->challenges[0], HasSubstr("otp-md5 499 ke1234"));
    const std::string text = test_support::TextWindowState(transcript)->text;
    // Finding PASS proves that the command was logged, which gives the next two checks their
    // meaning: neither the pass phrase nor the response computed from it may appear.
    EXPECT_THAT(text, HasSubstr("PASS"));
    EXPECT_THAT(text, Not(HasSubstr(prompt->answer)));
    EXPECT_THAT(text, Not(HasSubstr(ComputeOTPResponse("otp-md5 499 ke1234 ext", prompt->answer))));
}

TEST_F(ScriptedServer, CancelledChallengeEndsTheLogin)
{
    server.setReply("USER", {"331 Response to otp-md5 499 ke1234 ext required"});
    ASSERT_TRUE(server.start());
    auto prompt = test_support::RecordingChallengePrompt::Install();
    prompt->cancel = true;
    auto engine = ftp_test::MakeEngine();
    ftp_test::Login login = AccountLogin();
    login.password = "***CHALLENGE***";
    EXPECT_EQ(ftp_test::LogIn(*engine, login), ftp_errors::kUserCancelled);
    // Cancelling stops the login between USER and PASS, so the server never receives the marker
    // text as a password.
    EXPECT_EQ(Count(server.commands(), "PASS"), 0u);
}

TEST_F(ScriptedServer, EveryKindOfProxyLogsIn)
{
    ASSERT_TRUE(server.start());
    // The scripted proxy and the ProxyType preference use the same numbers, so one counter sets
    // both sides.
    for (int type = 1; type <= 8; ++type) {
        SCOPED_TRACE(type);
        ScriptedFtpServer proxy;
        FtpProxy settings;
        settings.type = static_cast<FtpProxyType>(type);
        settings.user = "fwuser";
        settings.password = "Fw-s3cret";
        settings.host = "127.0.0.1";
        // The proxy passes sessions on to the fixture's server, so a login runs from the engine
        // through the proxy to that server.
        settings.backendPort = server.port();
        proxy.actAsProxy(settings);
        ASSERT_TRUE(proxy.start());
        UseProxyServer.Set(true);
        ProxyType.Set(static_cast<short>(type));
        // The setting is built after proxy.start(), with the port on which this round's proxy
        // listens.
        ProxyServer.Set("127.0.0.1:" + std::to_string(proxy.port()));
        ProxyUsername.Set(settings.user);
        ProxyPassword.Set(settings.password);
        ftp_test::Login login = AccountLogin();
        // The transparent kind is reached at the server's own address.
        login.port = type == proxyType_Transparent ? proxy.port() : server.port();
        auto engine = ftp_test::MakeEngine();
        EXPECT_FALSE(ftp_test::LogIn(*engine, login)) << engine->ftp_server_message();
        // For most kinds the login names the server's own port, which could also be reached
        // directly, so success alone would not prove that the proxy was used.
        EXPECT_TRUE(engine->ProxyInUse());
        EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_noop(); }));
    }
}

TEST_F(ScriptedServer, IncompleteProxySettingsFailBeforeConnecting)
{
    UseProxyServer.Set(true);
    ProxyType.Set(proxyType_SiteHostname);
    // The user and password are empty, and this kind needs more than a server. The error must come
    // from ftp_prepare itself, so it does not matter that the fixture's server was never started.
    ProxyServer.Set("127.0.0.1:1");
    auto engine = ftp_test::MakeEngine();
    EXPECT_EQ(ftp_test::Drive([&] { return engine->ftp_prepare("127.0.0.1", 0, 1, nullptr); }),
              ftp_errors::kProxySettingsIncomplete);
}

}  // namespace
