// The engine's decisions that need no server: path styles, proxy settings
// and routes, permission replies, retries, and the SOCKS requests' bytes.
#include "ftp_engine_driver.h"

#include "model/protocol.h"
#include "prefs/preferences_table.h"
#include "protocol/ftp/routes.h"
#include "support/memory_proxy_keychain.h"
#include "transport/stream_cf_socks.h"
#include "transport/stream_cf_socks5.h"

#include <gtest/gtest.h>

namespace {

// The proxy preferences are global objects that outlive a case, so all four are emptied
// afterwards, even when an assertion failed. A leftover server or bypass list would change the
// answers of the next case.
class Preferences : public ::testing::Test {
protected:
    // The password is cleared after each case, which takes a keychain.
    void SetUp() override { test_support::MemoryProxyKeychain::Install(); }
    void TearDown() override
    {
        ProxyServer.Set("");
        ProxyUsername.Set("");
        ProxyPassword.Set("");
        DontProxyList.Set("");
    }
};

TEST(EngineInterface, ServerTypesWithUnixPaths)
{
    for (int type = 0; type <= 21; ++type) {
        SCOPED_TRACE(type);
        // This yields true for 0, 1, 3, 6 to 14 and 16 to 18, and false for 2, 4, 5, 15 and 19 to
        // 21.
        const bool unix = type <= 19 && type != 2 && type != 4 && type != 5 && type != 15 && type != 19;
        EXPECT_EQ(ServerTypeHasUnixPaths(type), unix);
    }
}

TEST(EngineInterface, WakeUpsDoNothingBeforeCallbacksAreSet)
{
    FTP engine;
    engine.WakeNow();
    engine.WakeAt(5);
    engine.CancelWake();
    EXPECT_TRUE(engine.ServerToServerAllowed());
    EXPECT_EQ(engine.ftp_child_pid(), -1);
}

TEST(EngineInterface, ScheduledRetriesRunOut)
{
    auto engine = ftp_test::MakeEngine();
    // With a count of 1 the first call uses up the retry, the second returns false, and the
    // counter stays at 0 instead of going negative.
    engine->SetRetryCount(1);
    EXPECT_TRUE(engine->ftp_schedule_retry());
    EXPECT_FALSE(engine->ftp_schedule_retry());
    EXPECT_EQ(engine->RetriesLeft(), 0);
}

TEST(ProxyRoutes, ProxySpecFromText)
{
    // A colon or a space separates the host from the port. With no separator the port is 21, which
    // Text() leaves out. A colon with nothing after it gives port 0, and that is shown.
    const struct {
        const char* text;
        const char* host;
        uint16_t port;
        const char* shown;
    } cases[] = {
        {"proxy.example.net", "proxy.example.net", 21, "proxy.example.net"},
        {"proxy.example.net:2121", "proxy.example.net", 2121, "proxy.example.net:2121"},
        {"proxy.example.net 2121", "proxy.example.net", 2121, "proxy.example.net:2121"},
        {"proxy.example.net:", "proxy.example.net", 0, "proxy.example.net:0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ProxySpec spec(IProtocol::FTP, c.text);
        EXPECT_EQ(spec.Host(), c.host);
        EXPECT_EQ(spec.Port(), c.port);
        EXPECT_EQ(spec.Text(), c.shown);
    }
    EXPECT_EQ(ProxySpec(IProtocol::FTP, "h", 21).Text(), "h");
}

TEST_F(Preferences, ProxySettingsEachTypeNeeds)
{
    // Only the server is set here, so the transparent kind must report the user and password as
    // missing but not the server.
    ProxyServer.Set("proxy");
    ProxySettingsMissing missing;
    EXPECT_TRUE(ProxySettingsIncomplete(proxyType_Transparent, &missing));
    EXPECT_FALSE(missing.server);
    EXPECT_TRUE(missing.user);
    EXPECT_TRUE(missing.password);
    EXPECT_FALSE(ProxySettingsIncomplete(proxyType_ProxyOpen));
    EXPECT_TRUE(ProxySettingsIncomplete(proxyType_SiteHostname));
    // A user without a password completes UserFireIDAtRemoteHost, while
    // UserRemoteIDAtFireIDAtRemoteHost still wants the password.
    ProxyUsername.Set("fw");
    EXPECT_FALSE(ProxySettingsIncomplete(proxyType_UserFireIDAtRemoteHost));
    EXPECT_TRUE(ProxySettingsIncomplete(proxyType_UserRemoteIDAtFireIDAtRemoteHost));
    // Type 9 needs nothing, and the call must also clear the user and password flags that the
    // first call left set in missing.
    EXPECT_FALSE(ProxySettingsIncomplete(9, &missing));
    EXPECT_FALSE(missing.server || missing.user || missing.password);
}

TEST_F(Preferences, DontProxyListMatchesHostsAndDomains)
{
    // A comma with a space and a carriage return both separate entries, so this list holds three.
    // The leading dot marks a domain.
    DontProxyList.Set(".inside.example, direct.example.org\rlab");
    const struct {
        const char* host;
        const char* canonical;
        bool direct;
    } cases[] = {
        {"direct.example.org", "direct.example.org", true},
        {"DIRECT.example.org", "other.example.org", true},
        {"a.inside.example", "a.inside.example", true},
        {"a", "a.inside.example.", true},        // a canonical name ending with a dot
        {"lab", "lab", true},
        {"x", "x.lab", true},                    // a domain and the names below it
        {"x", "biglab", false},                  // not merely the same letters
        {"y", "y.outside.example", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host + std::string(" ") + c.canonical);
        // Either name may match, whatever its case: DIRECT.example.org passes as typed although
        // its canonical name is not listed.
        EXPECT_EQ(IsHostInDontProxyList(c.host, c.canonical), c.direct);
    }
    DontProxyList.Set("");
    EXPECT_FALSE(IsHostInDontProxyList("lab", "lab"));
}

TEST(Replies, PermissionDeniedReplies)
{
    // Words that belong to the file's own name must not count as a denial, and neither must a
    // denial that concerns reaching the file's server. An empty name leaves the whole message to
    // be judged.
    const struct {
        int serverType;
        const char* message;
        const char* name;
        bool denied;
    } cases[] = {
        {1, "Permission: No such file or directory.", "Permission", false},  // the word is the name
        {1, "x: Permission denied", "x", true},
        {1, "Access is denied.", "report", true},
        {1, "Cannot connect to the file's server: permission denied", "f", false},
        {18, "File unavailable (e.g., file not found, no access).", "f", false},
        {1, "secret: Forbidden command argument", "secret", true},
        {1, "No such file or directory", "f", false},
        {1, "Permission denied", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(IsPermissionDeniedReply(c.serverType, c.message, c.name), c.denied);
    }
}

TEST(Replies, DataConnectionErrorsFollowThePreferredMode)
{
    using namespace ftp_errors;
    // The code depends on the preference at the time of the call. A passive failure changes only
    // while active mode is preferred, an active failure only while passive mode is, and other
    // errors pass through.
    PreferPassiveMode.Set(false);
    EXPECT_EQ(AdjustDataConnectionError(kPassiveFailedPassivePreferred), kPassiveFailedActivePreferred);
    EXPECT_EQ(AdjustDataConnectionError(kFailedInActiveMode), kFailedInActiveMode);
    PreferPassiveMode.Set(true);
    EXPECT_EQ(AdjustDataConnectionError(kPassiveFailedPassivePreferred), kPassiveFailedPassivePreferred);
    EXPECT_EQ(AdjustDataConnectionError(kFailedInActiveMode), kFailedInActiveModeNotPreferred);
    EXPECT_EQ(AdjustDataConnectionError(kUnexpectedReply), kUnexpectedReply);
}

TEST(SOCKSRequests, Version4And4A)
{
    using namespace std::string_literals;
    // The bytes are version 4, command 1, the port with its high byte first (21 is 00 15), the
    // address, and an empty user id with its zero byte. The host is left out because the address
    // is known. The s suffix keeps the zero bytes in the expected string.
    EXPECT_EQ(CStreamCFSOCKS::BuildRequest(true, 21, 0x7F000001, "", "host"), "\x04\x01\x00\x15\x7F\x00\x00\x01\x00"s);
    EXPECT_EQ(CStreamCFSOCKS::BuildRequest(false, 2121, 1, "me", "ftp.example"),
              "\x04\x02\x08\x49\x00\x00\x00\x01me\0"s + "ftp.example\0"s);
    // The user id, its zero byte and the host name never take more than 511 bytes.
    const std::string request = CStreamCFSOCKS::BuildRequest(true, 21, 1, std::string(255, 'u'), std::string(400, 'h'));
    // Uncut, the variable part would be 255 + 1 + 400 = 656 bytes. It is held to 511 between the 8
    // fixed bytes and the final zero, 520 in all.
    EXPECT_EQ(request.size(), 8u + 511u + 1u);
    EXPECT_EQ(request.back(), '\0');
}

TEST(SOCKSRequests, Version5AddressForms)
{
    const struct {
        const char* host;
        bool ipv4;
    } cases[] = {
        {"192.168.1.20", true}, {"010.1.1.1", true}, {"0.1.2.3", false},    {"256.1.1.1", false},
        {"1.2.3", false},       {"1.2.3.4.5", false}, {"1..2.3", false},    {"", false},
        {"ftp.example", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        const std::string request = CStreamCFSOCKS5::BuildRequest(true, c.host, 21);
        // An empty host gives the shortest request, 7 bytes. Stopping here on anything shorter
        // also keeps the read of byte 3 in range.
        ASSERT_GE(request.size(), 7u);
        EXPECT_EQ(request[3], c.ipv4 ? 1 : 3);
        // Four fixed bytes, four address bytes and two port bytes make 10. A name takes a length
        // byte as well, so the 11 letters of ftp.example give 4 + 1 + 11 + 2 = 18.
        EXPECT_EQ(request.size(), c.ipv4 ? 10u : 7u + std::strlen(c.host));
    }
    uint32_t address = 0;
    // A leading zero does not mean octal: 010 is ten, 0x0A, and the first part lands in the
    // highest byte.
    ASSERT_TRUE(CStreamCFSOCKS5::ParseIPv4Literal("010.1.1.1", &address));
    EXPECT_EQ(address, 0x0A010101u);
}

}  // namespace
