// pure-ftpd serving FTP to a test, unpacked by the build (see
// UnpackedServerRoot()): anonymous logins to a read-only folder, logins of
// the test account that start in userRoot(), in clear text or with explicit
// TLS. Debian builds pure-ftpd without implicit TLS, so that option fails to
// start with the reason. With TLS, logins and data need TLS; pure-ftpd does
// not demand that data connections resume the TLS session.
//
// Use: see FtpPeerServer; add() further options before start().
// Runs as root, in the foreground. The test account logs in through a
// password database of the server's own (its name, password and ids, home
// userRoot()). pure-ftpd serves anonymous sessions from the home folder of
// the system account "ftp": the server runs in a mount namespace of its own
// where anonymousRoot() is mounted over that folder, so the real one is
// never touched. pure-ftpd logs only to syslog; its transfer log is kept.
#pragma once

#include "peers/ftp_peer_server.h"

namespace test_peers {

class PureFtpdServer : public FtpPeerServer {
public:
    explicit PureFtpdServer(FtpServerOptions options = {});

    // Adds command-line options, after the harness's own ("--maxidletime", "5").
    void add(const std::vector<std::string>& options);

protected:
    std::filesystem::path program() const override;
    std::string installHint() const override;
    ::testing::AssertionResult prepareServer() override;
    ::testing::AssertionResult writeConfig(std::uint16_t port) override;
    std::vector<std::string> arguments() const override;
    std::vector<std::filesystem::path> logFiles() const override;

private:
    std::filesystem::path server() const;
    ::testing::AssertionResult makePasswordDatabase();

    std::filesystem::path anonymousHome_;  // the "ftp" account's home, covered in the namespace
    std::filesystem::path passwordDatabase_;
    std::uint16_t port_ = 0;
    std::vector<std::string> extraOptions_;
};

}  // namespace test_peers
