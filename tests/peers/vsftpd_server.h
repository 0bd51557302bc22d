// vsftpd serving FTP to a test: anonymous logins to a read-only folder of
// files, logins of the test account to a folder it may write in, in clear
// text, with explicit TLS (AUTH TLS) or with implicit TLS. With TLS, a data
// connection must resume the control connection's TLS session, and local
// users must use TLS for their login and data.
//
// Use: see FtpPeerServer; set() any further setting before start().
//
// Run as root (CI), vsftpd runs as it was built to: anonymous sessions as the
// account "ftp", shut in anonymousRoot(), which they see as "/". Run as
// another user, vsftpd keeps that user for everything, cannot shut sessions in
// a folder (anonymous sessions then see anonymousRoot()'s full path), and
// cannot check a system account's password, so local-user logins fail to
// start with the reason.
#pragma once

#include "peers/ftp_peer_server.h"

#include <utility>

namespace test_peers {

// The name the first tests used for the options.
using VsftpdLogins = FtpServerOptions;

class VsftpdServer : public FtpPeerServer {
public:
    explicit VsftpdServer(FtpServerOptions options = {});

    // Sets a configuration setting, in place of the harness's own value when
    // it has one (force_local_data_ssl=NO, ssl_request_cert=NO...).
    void set(const std::string& key, const std::string& value);

protected:
    std::filesystem::path program() const override;
    std::string installHint() const override;
    ::testing::AssertionResult prepareServer() override;
    ::testing::AssertionResult writeConfig(std::uint16_t port) override;
    std::vector<std::string> arguments() const override;
    std::vector<std::filesystem::path> logFiles() const override;
    // vsftpd exits with status 2 and says nothing when its port is taken.
    bool silentExitMeansPortTaken(const std::string& exit) const override { return exit == "exited with status 2"; }

private:
    using Settings = std::vector<std::pair<std::string, std::string>>;
    Settings settings(std::uint16_t port) const;

    std::filesystem::path emptyFolder_;
    std::filesystem::path configFile_;
    std::filesystem::path logFile_;
    Settings extraSettings_;
};

}  // namespace test_peers
