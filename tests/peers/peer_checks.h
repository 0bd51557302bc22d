// Checks that the harness's own tests make of every server, with GoogleTest
// expectations, so that each server's test says only what differs.
#pragma once

#include "peers/ftp_peer_server.h"

namespace test_peers {

// Stops the server, then expects its port closed and none of the processes
// it ran before the stop (sessions included) still alive.
void ExpectStopLeavesNothingRunning(PeerServer& server);

// Puts a file in each of the server's folders, starts it, and expects curl
// to download the anonymous one and list the account's, over the server's
// own security (TLS with its certificate trusted); then stops it cleanly.
// Call it unstarted, with options anonymous and localUser both on.
void ExpectServesAnonymousAndLocalLogins(FtpPeerServer& server);

// Starts the server (explicit TLS, anonymous logins) and expects a download
// whose data connection does not resume the control connection's TLS
// session to fail: the engine's tests count on servers that demand it.
void ExpectTlsDataNeedsSessionReuse(FtpPeerServer& server);

}  // namespace test_peers
