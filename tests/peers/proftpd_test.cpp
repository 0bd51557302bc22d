/*
 * Starts proftpd in clear text, with explicit TLS and with implicit TLS for the shared login
 * checks, then checks that TLS data connections depend on session reuse.
 */
#include "peers/peer_checks.h"
#include "peers/proftpd_server.h"

#include <gtest/gtest.h>

using test_peers::FtpSecurity;
using test_peers::ProftpdServer;

namespace {

TEST(ProftpdServer, EachSecurityServesAnonymousAndLocalLoginsAndStopsCleanly)
{
    for (auto security : {FtpSecurity::plain, FtpSecurity::explicitTls, FtpSecurity::implicitTls}) {
        SCOPED_TRACE(security == FtpSecurity::plain ? "plain" : security == FtpSecurity::explicitTls ? "explicit TLS" : "implicit TLS");
        // Each round has its own server, destroyed before the next round constructs one.
        ProftpdServer server({.anonymous = true, .localUser = true, .security = security});
        test_peers::ExpectServesAnonymousAndLocalLogins(server);
    }
}

TEST(ProftpdServer, TlsDataConnectionMustResumeTheSession)
{
    ProftpdServer server({.anonymous = true, .localUser = false, .security = FtpSecurity::explicitTls});
    test_peers::ExpectTlsDataNeedsSessionReuse(server);
}

}  // namespace
