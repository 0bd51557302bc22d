/*
 * Prepares, configures and describes a danted process for the PeerServer base class to run.
 * prepare() checks for root and the needed accounts, writeConfig() writes the rules for the port
 * it is given, and arguments() points danted at that file. The configuration and log paths are
 * fixed in the constructor, inside the server's own folder.
 */
#include "peers/dante_server.h"

#include "peers/loopback.h"

#include <fstream>

namespace fs = std::filesystem;

namespace test_peers {

DanteServer::DanteServer(DanteOptions options)
    : PeerServer("danted"), options_(options), configFile_(folder() / "danted.conf"), logFile_(folder() / "danted.log")
{
}

fs::path DanteServer::program() const
{
    return "/usr/sbin/danted";
}

std::string DanteServer::installHint() const
{
    return "run scripts/install-deps (apt-get install dante-server)";
}

::testing::AssertionResult DanteServer::prepare()
{
    if (auto root = NeedsRoot("danted", "it checks passwords against the system's accounts and drops to \"nobody\"");
        !root) {
        return root;
    }
    // The configuration names "nobody" as the unprivileged user, so the account has to exist
    // beforehand.
    if (auto found = HasSystemAccount("nobody", "the base system provides it"); !found) return found;
    // account_ is filled in only here; a gateway without a password leaves it as constructed.
    if (options_.requirePassword) return EnsureTestAccount(account_);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult DanteServer::writeConfig(std::uint16_t port)
{
    std::ofstream out(configFile_, std::ios::binary | std::ios::trunc);
    // The first matching rule decides, so the closing block catches what the pass rules left over.
    // "bind" and "bindreply" serve FTP's active mode, where the server connects back to the
    // client.
    out << "logoutput: " << logFile_.string() << "\n"
        << "internal: " << kLoopbackHost << " port = " << port << "\n"
        << "external: " << kLoopbackHost << "\n"
        << "clientmethod: none\n"
        // "username" checks the system's password database.
        << "socksmethod: " << (options_.requirePassword ? "username" : "none") << "\n"
        << "user.privileged: root\n"
           "user.unprivileged: nobody\n"
           "client pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n  log: error\n}\n"
           "socks pass {\n  from: 127.0.0.0/8 to: 127.0.0.0/8\n  command: connect bind bindreply\n"
           "  log: connect disconnect error\n}\n"
           // SOCKS 5 clients may name the host instead of its address.
           "socks pass {\n  from: 127.0.0.0/8 to: localhost\n  command: connect bind bindreply\n"
           "  log: connect disconnect error\n}\n"
           "socks block {\n  from: 0.0.0.0/0 to: 0.0.0.0/0\n  log: connect error\n}\n";
    // Flushing first brings out a write error here, instead of leaving danted to read a cut-off
    // file.
    if (!out.flush()) return ::testing::AssertionFailure() << "cannot write " << configFile_;
    return ::testing::AssertionSuccess();
}

std::vector<std::string> DanteServer::arguments() const
{
    // The pid file goes into the server's folder instead of danted's system-wide place, and -N 1
    // asks for a single server process.
    return {"-f", configFile_.string(), "-p", (folder() / "danted.pid").string(), "-N", "1"};
}

std::vector<fs::path> DanteServer::logFiles() const
{
    return {logFile_};
}

}  // namespace test_peers
