#include "peers/curl_client.h"
#include "peers/loopback.h"
#include "peers/process_tree.h"
#include "peers/pure_ftpd_server.h"
#include "support/test_home.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using test_peers::FtpSecurity;
using test_peers::PureFtpdServer;
using test_peers::RunCurl;

namespace {

TEST(PureFtpdServer, PlainAndExplicitTlsServeAnonymousAndLocalLoginsAndStopCleanly)
{
    for (auto security : {FtpSecurity::plain, FtpSecurity::explicitTls}) {
        SCOPED_TRACE(security == FtpSecurity::plain ? "plain" : "explicit TLS");
        PureFtpdServer server({.anonymous = true, .localUser = true, .security = security});
        test_support::WriteFile(server.anonymousRoot() / "public.txt", "public bytes\n");
        test_support::WriteFile(server.userRoot() / "private.txt", "private\n");
        ASSERT_TRUE(server.start());

        auto anonymous = RunCurl(test_peers::CurlFtpArguments(server, "public.txt"));
        EXPECT_EQ(anonymous.status, 0) << anonymous.output << server.logTail();
        EXPECT_EQ(anonymous.output, "public bytes\n");

        auto local = RunCurl(test_peers::CurlFtpArguments(server, ""), server.account().name, server.account().password);
        EXPECT_EQ(local.status, 0) << local.output << server.logTail();
        EXPECT_THAT(local.output, HasSubstr("private.txt"));

        auto processes = server.processes();
        server.stop();
        EXPECT_FALSE(test_peers::AcceptsConnections(server.port()));
        for (pid_t pid : processes) EXPECT_FALSE(test_peers::IsAlive(pid)) << "process " << pid << " still runs";
    }
}

TEST(PureFtpdServer, ImplicitTlsFailsToStartWithTheReason)
{
    PureFtpdServer server({.anonymous = true, .localUser = false, .security = FtpSecurity::implicitTls});
    auto started = server.start();
    EXPECT_FALSE(started);
    EXPECT_THAT(started.message(), HasSubstr("without implicit TLS"));
}

}  // namespace
