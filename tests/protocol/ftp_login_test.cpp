// Logging in to real servers on loopback: vsftpd, proftpd and pure-ftpd,
// anonymous and as the test account, in clear text, with "AUTH TLS" and
// "PROT P", and with implicit TLS; through dante as a SOCKS 4 and SOCKS 5
// gateway. No password ever reaches the transcript.
#include "ftp_engine_driver.h"
#include "gateway_settings.h"
#include "port_relay.h"

#include "core/services_text_window.h"
#include "core/transcript.h"
#include "peers/dante_server.h"
#include "peers/proftpd_server.h"
#include "peers/pure_ftpd_server.h"
#include "peers/vsftpd_server.h"
#include "prefs/preferences_table.h"
#include "support/headless_services.h"
#include "support/memory_proxy_keychain.h"
#include "transport/tls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using ::testing::Not;
using test_peers::FtpPeerServer;
using test_peers::FtpSecurity;
using test_peers::FtpServerOptions;

namespace {

// Starts real servers on loopback, logs the engine in and checks the protection, a few folder
// commands and what the transcript shows. The three server tests share CheckLogin, which runs
// twice on each started server, first anonymously and then as the account; the certificate and
// gateway tests drive the engine themselves. The transcript window is emptied before each test, so
// its text belongs to that test, but it keeps growing across the logins within one unless the test
// clears it. Implicit TLS is reached on this port through a relay, because the servers listen on
// ports of their own.
constexpr uint16_t kImplicitTLSPort = 990;

class ServerLogin : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_support::InstallHeadlessServices();
        test_support::MemoryProxyKeychain::Install();
        transcript = GetTranscriptWindow();
        test_support::ClearTextWindow(transcript);
    }
    // The gateway tests change preferences that are global, so without this a later login would
    // still go through a gateway that has stopped.
    void TearDown() override { protocol_test::ResetGatewaySettings(); }

    std::string TranscriptText() const { return test_support::TextWindowState(transcript)->text; }

    // Logs in as the test account or anonymously, looks around and logs out.
    void CheckLogin(FtpPeerServer& server, bool asAccount)
    {
        SCOPED_TRACE(std::string(asAccount ? "account" : "anonymous") + " on " + server.name());
        const FtpSecurity security = server.options().security;
        // Declared out here so that it outlives the block that fills it: the whole session, up to
        // ftp_quit, runs through the relay.
        std::unique_ptr<ftp_test::PortRelay> relay;
        ftp_test::Login login;
        login.port = server.port();
        if (security != FtpSecurity::plain) login.authCode = authCode_TLS;
        if (security == FtpSecurity::implicitTls) {
            relay = std::make_unique<ftp_test::PortRelay>(kImplicitTLSPort, server.port());
            ASSERT_TRUE(relay->listening()) << "port 990 stayed taken";
            // The authCode is the same for explicit and implicit TLS, so the port is what tells
            // the engine to start TLS before the greeting.
            login.port = kImplicitTLSPort;
        }
        // For an anonymous login the user and password keep the defaults of Login.
        if (asAccount) {
            login.user = server.account().name;
            login.password = server.account().password;
        }
        auto engine = ftp_test::MakeEngine();
        ASSERT_FALSE(ftp_test::LogIn(*engine, login)) << engine->ftp_server_message();
        // The three checks hold together: a plain session has no protected channel and no
        // certificate, and a TLS session has both channels protected and a certificate to show.
        EXPECT_EQ(engine->ftp_control_protected(), security != FtpSecurity::plain);
        EXPECT_EQ(engine->ftp_data_protected(), security != FtpSecurity::plain);
        EXPECT_EQ(engine->ftp_peer_certificate().has_value(), security != FtpSecurity::plain);

        char folder[512] = {};
        ASSERT_FALSE(ftp_test::Drive([&] { return engine->ftp_syst(folder, sizeof folder); }));
        EXPECT_EQ(engine->ServerType(), serverType_UNIX);
        EXPECT_EQ(folder[0], '/');
        // The refused change of folder must leave the session usable, which the commands after it
        // confirm.
        EXPECT_EQ(ftp_test::Drive([&] { return engine->ftp_cwd("no-such-folder"); }), ftp_errors::kNoSuchItem);
        EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_cdup(); }));
        EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_tickle(); }));
        // Starts as true, so that only an answer stored by the engine can turn it to false.
        bool lost = true;
        EXPECT_FALSE(engine->ftp_connection_lost(&lost));
        EXPECT_FALSE(lost);
        EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_quit(); }));
        if (asAccount) {
            // A transcript with no PASS in it would meet the next check without proving anything,
            // so the command itself is looked for as well.
            EXPECT_THAT(TranscriptText(), HasSubstr("PASS"));
            EXPECT_THAT(TranscriptText(), Not(HasSubstr(login.password)));
        }
    }

    TextWindowRef transcript;
};

// Both kinds of login are allowed because CheckLogin is run with each of them on the same server.
FtpServerOptions Options(FtpSecurity security)
{
    FtpServerOptions options;
    options.anonymous = true;
    options.localUser = true;
    options.security = security;
    return options;
}

TEST_F(ServerLogin, Vsftpd)
{
    for (FtpSecurity security : {FtpSecurity::plain, FtpSecurity::explicitTls, FtpSecurity::implicitTls}) {
        test_peers::VsftpdServer server(Options(security));
        // Anonymous logins stay in the clear on the data side otherwise.
        if (security != FtpSecurity::plain) server.set("allow_anon_ssl", "YES");
        ASSERT_TRUE(server.start());
        CheckLogin(server, false);
        CheckLogin(server, true);
    }
}

TEST_F(ServerLogin, Proftpd)
{
    for (FtpSecurity security : {FtpSecurity::plain, FtpSecurity::explicitTls, FtpSecurity::implicitTls}) {
        test_peers::ProftpdServer server(Options(security));
        ASSERT_TRUE(server.start());
        CheckLogin(server, false);
        CheckLogin(server, true);
    }
}

TEST_F(ServerLogin, PureFtpd)
{
    // Implicit TLS is not among the levels here, so this test never needs the relay on port 990.
    for (FtpSecurity security : {FtpSecurity::plain, FtpSecurity::explicitTls}) {
        test_peers::PureFtpdServer server(Options(security));
        ASSERT_TRUE(server.start());
        CheckLogin(server, false);
        CheckLogin(server, true);
    }
}

TEST_F(ServerLogin, UntrustedCertificateEndsTheLoginBeforeTheUser)
{
    test_peers::VsftpdServer server(Options(FtpSecurity::explicitTls));
    ASSERT_TRUE(server.start());
    auto engine = ftp_test::MakeEngine();
    // With no retries the first failure is the result, and the transcript holds a single attempt.
    engine->SetRetryCount(0);
    ftp_test::Login login;
    login.port = server.port();
    login.authCode = authCode_TLS;
    login.user = server.account().name;
    login.password = server.account().password;
    // The other TLS logins leave this at its default and succeed; turning it on makes the server's
    // certificate the reason for the failure.
    login.validateCertificates = true;
    const DomainError result = ftp_test::LogIn(*engine, login);
    EXPECT_TRUE(result.IsCertificateTrustFailure()) << result.GetDomain() << "," << result.GetCode();
    // The trust failure has to come before the login commands, so that neither the user name nor
    // the password has been sent to a server that is not trusted.
    EXPECT_THAT(TranscriptText(), Not(HasSubstr("USER")));
}

// The version is the value given to SocksVersion, 0x400 for SOCKS 4 and 0x500 for SOCKS 5.
struct GatewayCase {
    const char* name;
    uint16_t version;
    bool withPassword;
};

TEST_F(ServerLogin, ThroughSOCKSGateways)
{
    const GatewayCase cases[] = {
        {"SOCKS 4", 0x400, false},
        {"SOCKS 5", 0x500, false},
        {"SOCKS 5 with a password", 0x500, true},
    };
    test_peers::VsftpdServer server(Options(FtpSecurity::plain));
    ASSERT_TRUE(server.start());
    for (const GatewayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, since "Sent SOCKS" left by an earlier gateway would satisfy the
        // check below.
        test_support::ClearTextWindow(transcript);
        // Each case gets a gateway of its own, because whether it demands a password is settled
        // when it is made.
        test_peers::DanteServer gateway(test_peers::DanteOptions{c.withPassword});
        ASSERT_TRUE(gateway.start());
        UseSocksGateway.Set(true);
        SocksGateway.Set(gateway.host());
        SocksGatewayPort.Set(gateway.port());
        SocksVersion.Set(c.version);
        ProxyUsername.Set(c.withPassword ? gateway.account().name : "");
        ProxyPassword.Set(c.withPassword ? gateway.account().password : "");
        auto engine = ftp_test::MakeEngine();
        ftp_test::Login login;
        login.port = server.port();
        ASSERT_FALSE(ftp_test::LogIn(*engine, login)) << engine->ftp_server_message();
        // The server can also be reached directly on loopback, so a successful login alone would
        // not show that the gateway was used.
        EXPECT_TRUE(engine->ViaSOCKSGateway());
        char folder[512] = {};
        EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_pwd(folder, sizeof folder); }));
        EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_quit(); }));
        EXPECT_THAT(TranscriptText(), HasSubstr("Sent SOCKS"));
        if (c.withPassword) {
            EXPECT_THAT(TranscriptText(), Not(HasSubstr(gateway.account().password)));
        }
    }
}

TEST_F(ServerLogin, GatewayThatDemandsAPasswordRefusesAnonymousSOCKS5)
{
    test_peers::VsftpdServer server(Options(FtpSecurity::plain));
    ASSERT_TRUE(server.start());
    // The gateway demands a password, but the test sets no proxy name or password before logging
    // in.
    test_peers::DanteServer gateway(test_peers::DanteOptions{true});
    ASSERT_TRUE(gateway.start());
    UseSocksGateway.Set(true);
    SocksGateway.Set(gateway.host());
    SocksGatewayPort.Set(gateway.port());
    SocksVersion.Set(0x500);
    auto engine = ftp_test::MakeEngine();
    engine->SetRetryCount(0);
    ftp_test::Login login;
    login.port = server.port();
    EXPECT_TRUE(ftp_test::LogIn(*engine, login));
    // A login can fail for other reasons, so the transcript also has to mention SOCKS 5.
    EXPECT_THAT(TranscriptText(), HasSubstr("SOCKS 5"));
}

}  // namespace
