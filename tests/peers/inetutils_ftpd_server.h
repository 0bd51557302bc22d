// inetutils-ftpd serving FTP to a test, unpacked by the build (see
// UnpackedServerRoot()): anonymous logins to a read-only folder, in clear
// text. It writes each reply on its own and leaves Nagle's rule on, so a
// reply that follows another waits for the client's acknowledgement of the
// first: the server for measuring what answers sent apart cost a client.
// It has no TLS, and local logins are not offered here (it wants a login
// shell the test account does not have): either option fails to start with
// the reason.
//
// Use: see FtpPeerServer. Runs as root: the server listens only on the "ftp"
// service's port, so inetd_listener.py listens on the test's port and starts
// the server for each connection, as inetd does; anonymous sessions run as
// "ftp", shut in its home folder, over which anonymousRoot() is mounted in
// the server's own mount namespace.
#pragma once

#include "peers/ftp_peer_server.h"

namespace test_peers {

class InetutilsFtpdServer : public FtpPeerServer {
public:
    explicit InetutilsFtpdServer(FtpServerOptions options = {});

protected:
    std::filesystem::path program() const override;
    std::string installHint() const override;
    ::testing::AssertionResult prepareServer() override;
    ::testing::AssertionResult writeConfig(std::uint16_t port) override;
    std::vector<std::string> arguments() const override;

private:
    std::filesystem::path server() const;

    std::filesystem::path anonymousHome_;
    std::uint16_t port_ = 0;
};

}  // namespace test_peers
