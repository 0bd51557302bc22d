/*
 * Fetches a file from a real FTP server through a danted gateway, with curl as the client. Each
 * test puts the file into the FTP server's anonymous folder, starts both servers and gives curl
 * the gateway's address as its proxy. One test covers the SOCKS versions without a login, the
 * other which logins a password gateway admits.
 */
#include "peers/curl_client.h"
#include "peers/dante_server.h"
#include "peers/peer_checks.h"
#include "peers/vsftpd_server.h"
#include "support/test_home.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using test_peers::DanteServer;
using test_peers::RunCurl;

namespace {

std::string Proxy(const char* scheme, const DanteServer& gateway)
{
    return std::string(scheme) + "://" + gateway.host() + ":" + std::to_string(gateway.port());
}

// The first two fields are the FTP server's login and stay empty, so curl logs in there
// anonymously; only the gateway gets a name and password.
test_peers::CurlLogins ProxyLogin(const std::string& user, const std::string& password)
{
    return {"", "", user, password};
}

TEST(DanteServer, SocksFourAndFiveReachAnFtpServerAndStopCleanly)
{
    test_peers::VsftpdServer ftp;
    // The folder exists once the server object is constructed, so the file can be in place before
    // start().
    test_support::WriteFile(ftp.anonymousRoot() / "through.txt", "through the gateway\n");
    ASSERT_TRUE(ftp.start());
    DanteServer gateway;
    ASSERT_TRUE(gateway.start());

    // "socks5h" hands the gateway the host's name, not its address.
    struct Case {
        const char* scheme;
        const char* host;
    };
    // With "socks5h" the gateway receives the name "localhost", which exercises the
    // configuration's separate rule for that name.
    for (const auto& [scheme, host] : {Case{"socks4", "127.0.0.1"}, Case{"socks5", "127.0.0.1"}, Case{"socks5h", "localhost"}}) {
        SCOPED_TRACE(scheme);
        const std::string url = "ftp://" + std::string(host) + ":" + std::to_string(ftp.port()) + "/through.txt";
        // Passive data connections go through the gateway too.
        auto result = RunCurl({"--proxy", Proxy(scheme, gateway), url});
        EXPECT_EQ(result.status, 0) << result.output << gateway.logTail();
        EXPECT_EQ(result.output, "through the gateway\n");
    }

    test_peers::ExpectStopLeavesNothingRunning(gateway);
}

TEST(DanteServer, PasswordGatewayAdmitsOnlyTheTestAccountOverSocksFive)
{
    test_peers::VsftpdServer ftp;
    test_support::WriteFile(ftp.anonymousRoot() / "through.txt", "through the gateway\n");
    ASSERT_TRUE(ftp.start());
    DanteServer gateway({.requirePassword = true});
    ASSERT_TRUE(gateway.start());
    const std::string url = "ftp://127.0.0.1:" + std::to_string(ftp.port()) + "/through.txt";

    const auto& account = gateway.account();
    auto right = RunCurl({"--proxy", Proxy("socks5", gateway), url}, ProxyLogin(account.name, account.password));
    EXPECT_EQ(right.status, 0) << right.output << gateway.logTail();
    EXPECT_EQ(right.output, "through the gateway\n");

    struct Case {
        const char* label;
        const char* scheme;
        test_peers::CurlLogins login;
    };
    // "nobody" is a real account, since the gateway will not start without it, so that case fails
    // on the password and not on an unknown name. The last two cases send no login at all; SOCKS 4
    // could not carry a password anyway.
    const Case refused[] = {
        {"wrong password", "socks5", ProxyLogin(account.name, account.password + "x")},
        {"another account", "socks5", ProxyLogin("nobody", account.password)},
        {"no login", "socks5", {}},
        {"SOCKS 4", "socks4", {}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.label);
        auto result = RunCurl({"--proxy", Proxy(c.scheme, gateway), url}, c.login);
        EXPECT_NE(result.status, 0);
        // A failing status alone would not show that the file stayed behind, so the output is
        // checked as well.
        EXPECT_THAT(result.output, ::testing::Not(HasSubstr("through the gateway")));
    }
}

}  // namespace
