/*
 * Runs the shared login checks against pure-ftpd in clear text and with explicit TLS, and checks
 * that implicit TLS is refused with a reason.
 */
#include "peers/peer_checks.h"
#include "peers/pure_ftpd_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using test_peers::FtpSecurity;
using test_peers::PureFtpdServer;

namespace {

TEST(PureFtpdServer, PlainAndExplicitTlsServeAnonymousAndLocalLoginsAndStopCleanly)
{
    for (auto security : {FtpSecurity::plain, FtpSecurity::explicitTls}) {
        SCOPED_TRACE(security == FtpSecurity::plain ? "plain" : "explicit TLS");
        PureFtpdServer server({.anonymous = true, .localUser = true, .security = security});
        test_peers::ExpectServesAnonymousAndLocalLogins(server);
    }
}

TEST(PureFtpdServer, ImplicitTlsFailsToStartWithTheReason)
{
    PureFtpdServer server({.anonymous = true, .localUser = false, .security = FtpSecurity::implicitTls});
    auto started = server.start();
    EXPECT_FALSE(started);
    // A start can fail for other causes, such as a missing program, so the message is checked too;
    // this text comes from prepareServer().
    EXPECT_THAT(started.message(), ::testing::HasSubstr("without implicit TLS"));
}

}  // namespace
