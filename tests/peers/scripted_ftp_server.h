// A scripted FTP server for the cases real servers do not show on demand:
// replies that the test chooses (multi-line, a 120 greeting, a bare 257, an
// unknown PWD, a connection dropped at a probe), and each kind of FTP proxy
// in front of another server. It is scripted_ftp_server.py (pyftpdlib)
// run with a JSON script written from the calls below.
//
// Use: construct, root() for files, setReply()/setGreeting()/setAccount()
// or actAsProxy(), ASSERT_TRUE(start()), connect, then commands() for what
// the server was sent (PASS and ACCT arguments hidden).
#pragma once

#include "peers/peer_server.h"

#include <map>
#include <optional>

namespace test_peers {

// The kinds of FTP proxy, by the number the client's preference uses.
enum class FtpProxyType {
    siteHost = 1,            // firewall login, "SITE host", the normal login
    userAfterLogon = 2,      // firewall login, "USER user@host"
    proxyOpen = 3,           // "OPEN host", the normal login
    transparent = 4,         // firewall login at the server's own address, the normal login
    userAtHost = 5,          // "USER user@host"
    firewallUserAtHost = 6,  // "USER fireID@host", firewall password, the normal login
    userAtHostFirewallUser = 7,   // "USER user@host fireID", "ACCT" firewall password when asked
    userAtFirewallUserAtHost = 8, // "USER user@fireID@host", "PASS password@firewall password"
};

struct FtpProxy {
    FtpProxyType type = FtpProxyType::userAtHost;
    std::string user;      // the firewall login
    std::string password;  // never printed by the harness
    std::string host;      // the host the client must name ("127.0.0.1")
    std::uint16_t backendPort = 0;  // the real server (any fixture's port())
};

class ScriptedFtpServer : public PeerServer {
public:
    ScriptedFtpServer();

    // Served to anonymous logins (read-only) and the account (read-write).
    const std::filesystem::path& root() const { return root_; }

    // Lines sent on connecting in place of the greeting.
    void setGreeting(std::vector<std::string> lines);
    // The reply lines to a command word (any case), sent as they stand; a
    // whole command line ("LIST -al") as the key goes before its word.
    void setReply(const std::string& command, std::vector<std::string> lines);
    // The text sent over the data connection, as it stands, when the
    // folder (a path as the server shows it, "/top") is listed.
    void setListing(const std::string& folder, std::string text);
    // Closes the connection, without a reply, when the command arrives.
    void dropOn(const std::string& command);
    // Carries the command out but never sends its final (2xx) reply.
    void withholdFinalReply(const std::string& command);
    // A login besides anonymous.
    void setAccount(const std::string& user, const std::string& password);
    // Data connections send no faster than this many bytes a second, so
    // that a download lasts long enough to be seen midway.
    void setThrottle(std::uint32_t bytesPerSecond) { throttle_ = bytesPerSecond; }
    // Makes it a proxy in front of the server at proxy.backendPort; the
    // scripted replies apply to the proxy's own part of the login.
    void actAsProxy(const FtpProxy& proxy);

    // The commands received so far, one a line.
    std::vector<std::string> commands() const;

protected:
    std::filesystem::path program() const override;
    std::string installHint() const override;
    ::testing::AssertionResult prepare() override;
    ::testing::AssertionResult writeConfig(std::uint16_t port) override;
    std::vector<std::string> arguments() const override;

private:
    std::filesystem::path root_;
    std::filesystem::path scriptFile_;
    std::filesystem::path commandLog_;
    std::optional<std::vector<std::string>> greeting_;
    std::map<std::string, std::optional<std::vector<std::string>>> replies_;  // nullopt: drop
    std::map<std::string, std::string> listings_;
    std::vector<std::string> withheld_;
    std::string user_;
    std::string password_;
    std::uint32_t throttle_ = 0;
    std::optional<FtpProxy> proxy_;
};

}  // namespace test_peers
