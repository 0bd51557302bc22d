/*
 * Starts the real server and asks curl for a file and a listing, then checks that unsupported
 * options make start() fail with a message that names the cause.
 */
#include "peers/curl_client.h"
#include "peers/inetutils_ftpd_server.h"
#include "peers/peer_checks.h"
#include "support/test_home.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using test_peers::FtpSecurity;
using test_peers::InetutilsFtpdServer;

namespace {

// Each connection (a download, then a listing) gets a server process of its own.
TEST(InetutilsFtpdServer, ServesAnonymousLoginsAndStopsCleanly)
{
    InetutilsFtpdServer server;
    test_support::WriteFile(server.anonymousRoot() / "public.txt", "public bytes\n");
    ASSERT_TRUE(server.start());
    // The empty name asks for the folder's listing, which has to contain the file's name; *name is
    // then '\0' and picks the second substring.
    for (const char* name : {"public.txt", ""}) {
        auto got = test_peers::RunCurl(test_peers::CurlFtpArguments(server, name));
        EXPECT_EQ(got.status, 0) << got.output << server.logTail();
        EXPECT_THAT(got.output, ::testing::HasSubstr(*name ? "public bytes\n" : "public.txt"));
    }
    test_peers::ExpectStopLeavesNothingRunning(server);
}

TEST(InetutilsFtpdServer, TlsAndLocalLoginsFailToStartWithTheReason)
{
    struct Case {
        test_peers::FtpServerOptions options;
        const char* reason;
    };
    // The second row leaves security at its default, plain, so it gets past the TLS check in
    // prepareServer(). Both rows need ftpd unpacked, as that is looked for first.
    const Case cases[] = {
        {{.anonymous = true, .localUser = false, .security = FtpSecurity::explicitTls}, "has no TLS"},
        {{.anonymous = true, .localUser = true}, "anonymous logins only"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.reason);
        InetutilsFtpdServer server(item.options);
        auto started = server.start();
        EXPECT_FALSE(started);
        EXPECT_THAT(started.message(), ::testing::HasSubstr(item.reason));
    }
}

}  // namespace
