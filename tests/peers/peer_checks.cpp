/*
 * Checks a server from outside, with curl, a connection attempt and its process ids, and reports
 * through expectations. The checks that start the server return early when start() fails, but the
 * calling test goes on.
 */
#include "peers/peer_checks.h"

#include "peers/curl_client.h"
#include "peers/loopback.h"
#include "peers/process_tree.h"
#include "support/test_home.h"

#include <gmock/gmock.h>

namespace test_peers {

void ExpectStopLeavesNothingRunning(PeerServer& server)
{
    // Taken before stop(), since these ids are what the last loop looks for once the server is
    // down.
    const std::vector<pid_t> processes = server.processes();
    EXPECT_FALSE(processes.empty()) << server.name() << " was not running";
    server.stop();
    EXPECT_FALSE(server.isRunning());
    EXPECT_FALSE(AcceptsConnections(server.port())) << server.name() << "'s port still accepts connections";
    for (pid_t pid : processes) EXPECT_FALSE(IsAlive(pid)) << "process " << pid << " still runs";
}

void ExpectServesAnonymousAndLocalLogins(FtpPeerServer& server)
{
    test_support::WriteFile(server.anonymousRoot() / "public.txt", "public bytes\n");
    test_support::WriteFile(server.userRoot() / "private.txt", "private\n");
    ASSERT_TRUE(server.start());

    auto anonymous = RunCurl(CurlFtpArguments(server, "public.txt"));
    EXPECT_EQ(anonymous.status, 0) << anonymous.output << server.logTail();
    EXPECT_EQ(anonymous.output, "public bytes\n");

    auto local = RunCurl(CurlFtpArguments(server, ""), server.account().name, server.account().password);
    EXPECT_EQ(local.status, 0) << local.output << server.logTail();
    EXPECT_THAT(local.output, ::testing::HasSubstr("private.txt"));

    ExpectStopLeavesNothingRunning(server);
}

void ExpectTlsDataNeedsSessionReuse(FtpPeerServer& server)
{
    test_support::WriteFile(server.anonymousRoot() / "public.txt", "public bytes\n");
    ASSERT_TRUE(server.start());
    auto arguments = CurlFtpArguments(server, "public.txt");
    // Makes curl open the data connection with a new TLS session instead of resuming the control
    // connection's.
    arguments.insert(arguments.begin(), "--no-sessionid");
    auto fresh = RunCurl(arguments);
    EXPECT_NE(fresh.status, 0) << fresh.output;
    // A non-zero status could also follow a transfer that delivered the file and failed
    // afterwards, so the content must be absent too.
    EXPECT_THAT(fresh.output, ::testing::Not(::testing::HasSubstr("public bytes")));
}

}  // namespace test_peers
