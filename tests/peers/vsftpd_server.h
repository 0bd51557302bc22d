// vsftpd serving plain FTP to a test: anonymous logins to a read-only folder
// of files, and logins of the test account to a folder it may write in.
//
// Use: construct with the logins wanted, put fixture files in anonymousRoot()
// or userRoot(), set() any further setting, ASSERT_TRUE(start()), then log in
// as "anonymous" or as account().name with account().password.
//
// Run as root (CI), vsftpd runs as it was built to: anonymous sessions as the
// account "ftp", shut in anonymousRoot(), which they see as "/". Run as
// another user, vsftpd keeps that user for everything, cannot shut sessions in
// a folder (anonymous sessions then see anonymousRoot()'s full path), and
// cannot check a system account's password, so local-user logins fail to
// start with the reason.
#pragma once

#include "peers/peer_server.h"
#include "peers/test_account.h"

#include <utility>

namespace test_peers {

struct VsftpdLogins {
    bool anonymous = true;
    bool localUser = false;
};

class VsftpdServer : public PeerServer {
public:
    explicit VsftpdServer(VsftpdLogins logins = {});

    // What anonymous logins see; files put here before or after start().
    const std::filesystem::path& anonymousRoot() const { return anonymousRoot_; }
    // Where the test account's logins start, and where its uploads land.
    // Files put here before start() become the account's.
    const std::filesystem::path& userRoot() const { return userRoot_; }
    // The local user; filled in by start().
    const TestAccount& account() const { return account_; }

    // Sets a configuration setting, in place of the harness's own value when
    // it has one. FTPS adds its settings this way: ssl_enable=YES,
    // rsa_cert_file, rsa_private_key_file, ssl_ciphers=HIGH (vsftpd's own
    // list is obsolete), require_ssl_reuse.
    void set(const std::string& key, const std::string& value);

protected:
    std::filesystem::path program() const override;
    std::string installHint() const override;
    ::testing::AssertionResult prepare() override;
    ::testing::AssertionResult writeConfig(std::uint16_t port) override;
    std::vector<std::string> arguments() const override;
    std::vector<std::filesystem::path> logFiles() const override;

private:
    using Settings = std::vector<std::pair<std::string, std::string>>;
    Settings settings(std::uint16_t port) const;

    VsftpdLogins logins_;
    std::filesystem::path anonymousRoot_;
    std::filesystem::path userRoot_;
    std::filesystem::path emptyFolder_;
    std::filesystem::path configFile_;
    std::filesystem::path logFile_;
    TestAccount account_;
    Settings extraSettings_;
};

}  // namespace test_peers
