/*
 * Runs a chain of programs, unshare, then inetd_listener.py, then ftpd, whose command line
 * arguments() builds from the home folder that prepareServer() found and the port that the latest
 * writeConfig() stored.
 */
#include "peers/inetutils_ftpd_server.h"

#include "peers/loopback.h"

#include <unistd.h>

namespace fs = std::filesystem;

namespace test_peers {

InetutilsFtpdServer::InetutilsFtpdServer(FtpServerOptions options) : FtpPeerServer("inetutils-ftpd", options) {}

fs::path InetutilsFtpdServer::server() const
{
    return UnpackedServerRoot() / "usr/sbin/ftpd";
}

fs::path InetutilsFtpdServer::program() const
{
    // start() checks that this program can be executed, which says nothing about ftpd;
    // prepareServer() looks for that one itself.
    return kUnshare;
}

std::string InetutilsFtpdServer::installHint() const
{
    return "util-linux provides unshare";
}

::testing::AssertionResult InetutilsFtpdServer::prepareServer()
{
    if (::access(server().c_str(), X_OK) != 0) {
        return ::testing::AssertionFailure() << "inetutils-ftpd is not installed: " << UnpackedServerHint();
    }
    if (usesTls()) return ::testing::AssertionFailure() << "inetutils-ftpd has no TLS; use vsftpd or proftpd for it";
    // The defaults of FtpServerOptions pass this check; localUser = true or anonymous = false is
    // refused.
    if (options().localUser || !options().anonymous) {
        return ::testing::AssertionFailure() << "the harness serves inetutils-ftpd's anonymous logins only";
    }
    if (auto root = NeedsRoot("inetutils-ftpd", "it mounts the anonymous folder and shuts sessions in it"); !root) {
        return root;
    }
    // On success this fills in anonymousHome_, the folder that arguments() has the test's folder
    // mounted over.
    return FindAnonymousHome(anonymousHome_);
}

::testing::AssertionResult InetutilsFtpdServer::writeConfig(std::uint16_t port)
{
    port_ = port;  // the listener takes it on its command line
    return ::testing::AssertionSuccess();
}

std::vector<std::string> InetutilsFtpdServer::arguments() const
{
    // -A: anonymous logins only; -q: no version in the greeting.
    return MountedOverAnonymousHome(anonymousRoot(), anonymousHome_,
                                    {"/usr/bin/python3", "-u", std::string(LUDRA_PEERS_SOURCE_DIR) + "/inetd_listener.py",
                                     kLoopbackHost, std::to_string(port_), server().string(), "-A", "-q"});
}

}  // namespace test_peers
