// proftpd serving FTP to a test, unpacked by the build (see
// UnpackedServerRoot()): anonymous logins to a read-only folder, logins of
// the test account (through its PAM service) that start in userRoot(), in
// clear text, with explicit TLS or with implicit TLS. With TLS, logins and
// data need TLS, and a data connection must resume the control connection's
// TLS session (mod_tls's default, kept).
//
// Use: see FtpPeerServer; add() further configuration lines before start().
// Runs as root, in the foreground, with its pid, scoreboard and logs in its
// folder; anonymous sessions run as "ftp", shut in anonymousRoot().
#pragma once

#include "peers/ftp_peer_server.h"

namespace test_peers {

class ProftpdServer : public FtpPeerServer {
public:
    explicit ProftpdServer(FtpServerOptions options = {});

    // Adds a line to the server's configuration, after the harness's own.
    void add(const std::string& line);

protected:
    std::filesystem::path program() const override;
    std::string installHint() const override;
    ::testing::AssertionResult prepareServer() override;
    ::testing::AssertionResult writeConfig(std::uint16_t port) override;
    std::vector<std::string> arguments() const override;
    std::vector<std::filesystem::path> logFiles() const override;

private:
    std::string config(std::uint16_t port) const;

    std::filesystem::path configFile_;
    std::vector<std::string> extraLines_;
};

}  // namespace test_peers
