#include "peers/curl_client.h"
#include "peers/loopback.h"
#include "peers/process_tree.h"
#include "peers/proftpd_server.h"
#include "support/test_home.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using test_peers::FtpSecurity;
using test_peers::ProftpdServer;
using test_peers::RunCurl;

namespace {

const char* Label(FtpSecurity security)
{
    switch (security) {
    case FtpSecurity::plain: return "plain";
    case FtpSecurity::explicitTls: return "explicit TLS";
    case FtpSecurity::implicitTls: return "implicit TLS";
    }
    return "?";
}

TEST(ProftpdServer, EachSecurityServesAnonymousAndLocalLoginsAndStopsCleanly)
{
    for (auto security : {FtpSecurity::plain, FtpSecurity::explicitTls, FtpSecurity::implicitTls}) {
        SCOPED_TRACE(Label(security));
        ProftpdServer server({.anonymous = true, .localUser = true, .security = security});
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

// The engine's tests count on this: a data connection that does not resume
// the control connection's TLS session is refused.
TEST(ProftpdServer, TlsDataConnectionMustResumeTheSession)
{
    ProftpdServer server({.anonymous = true, .localUser = false, .security = FtpSecurity::explicitTls});
    test_support::WriteFile(server.anonymousRoot() / "public.txt", "public bytes\n");
    ASSERT_TRUE(server.start());

    auto arguments = test_peers::CurlFtpArguments(server, "public.txt");
    arguments.insert(arguments.begin(), "--no-sessionid");
    auto fresh = RunCurl(arguments);
    EXPECT_NE(fresh.status, 0) << fresh.output;
    EXPECT_THAT(fresh.output, ::testing::Not(HasSubstr("public bytes")));
}

}  // namespace
