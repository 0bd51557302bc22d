// What the FTP servers that tests start have in common: an anonymous folder,
// the test account's folder, and a certificate when they speak TLS.
//
// Use (with any subclass): construct with the options, put fixture files in
// anonymousRoot() or userRoot(), ASSERT_TRUE(start()), then log in as
// "anonymous" or as account().name with account().password; with TLS, trust
// (or pin) certificate().
#pragma once

#include "peers/peer_server.h"
#include "peers/test_account.h"
#include "peers/tls_certificate.h"

namespace test_peers {

enum class FtpSecurity {
    plain,        // clear text only
    explicitTls,  // AUTH TLS on the plain port
    implicitTls,  // TLS from the first byte, as on port 990
};

struct FtpServerOptions {
    bool anonymous = true;
    bool localUser = false;
    FtpSecurity security = FtpSecurity::plain;
};

class FtpPeerServer : public PeerServer {
public:
    const FtpServerOptions& options() const { return options_; }
    // What anonymous logins see; files put here before or after start().
    const std::filesystem::path& anonymousRoot() const { return anonymousRoot_; }
    // Where the test account's logins start, and where its uploads land.
    // Files put here before start() become the account's.
    const std::filesystem::path& userRoot() const { return userRoot_; }
    // The local user; filled in by start() when options().localUser.
    const TestAccount& account() const { return account_; }
    // The server's certificate; made by start() unless the security is plain.
    const TlsCertificate& certificate() const { return certificate_; }
    bool usesTls() const { return options_.security != FtpSecurity::plain; }

protected:
    FtpPeerServer(std::string name, FtpServerOptions options);

    // Makes the account and the certificate, then calls prepareServer().
    ::testing::AssertionResult prepare() final;
    virtual ::testing::AssertionResult prepareServer() { return ::testing::AssertionSuccess(); }

private:
    FtpServerOptions options_;
    std::filesystem::path anonymousRoot_;
    std::filesystem::path userRoot_;
    TestAccount account_;
    TlsCertificate certificate_;
};

// Where the build unpacked proftpd and pure-ftpd (they conflict with vsftpd
// as packages), and what to run when a program is missing there.
std::filesystem::path UnpackedServerRoot();
std::string UnpackedServerHint();

// Servers that serve anonymous sessions from the home folder of the system
// account "ftp" run in a mount namespace of their own where the test's
// folder is mounted over that home, so the real one is never touched.
// FindAnonymousHome gives that home (or fails with the reason);
// MountedOverAnonymousHome gives the arguments with which the program
// kUnshare runs `command` so.
inline constexpr const char* kUnshare = "/usr/bin/unshare";
::testing::AssertionResult FindAnonymousHome(std::filesystem::path& home);
std::vector<std::string> MountedOverAnonymousHome(const std::filesystem::path& folder,
                                                  const std::filesystem::path& home,
                                                  const std::vector<std::string>& command);

}  // namespace test_peers
