/*
 * Checks what proftpd needs from the machine, then writes its configuration file and the command
 * line that names it. prepareServer() reports the first missing requirement; config() builds the
 * whole text from the options, and writeConfig() replaces the file with it for each port. The path
 * in configFile_ is fixed at construction, so arguments() can name the file without knowing the
 * port.
 */
#include "peers/proftpd_server.h"

#include "peers/loopback.h"

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace test_peers {

namespace {

// proftpd reads a quoted argument up to the next quote.
std::string Quoted(const fs::path& path)
{
    // The quotes keep a path with spaces one argument; the path must not hold a double quote
    // itself.
    return "\"" + path.string() + "\"";
}

}  // namespace

// folder() can be used here because the base class is constructed before configFile_.
ProftpdServer::ProftpdServer(FtpServerOptions options)
    : FtpPeerServer("proftpd", options), configFile_(folder() / "proftpd.conf")
{
}

void ProftpdServer::add(const std::string& line)
{
    // Lines are kept in the order added and reach the file at the next writeConfig(), so one added
    // after start() does not change the running server.
    extraLines_.push_back(line);
}

fs::path ProftpdServer::program() const
{
    return UnpackedServerRoot() / "usr/sbin/proftpd";
}

std::string ProftpdServer::installHint() const
{
    return UnpackedServerHint();
}

::testing::AssertionResult ProftpdServer::prepareServer()
{
    if (auto root = NeedsRoot("proftpd", "it shuts anonymous sessions in their folder and switches to the test account");
        !root) {
        return root;
    }
    // The configuration names both accounts: the server runs as "nobody", and the anonymous
    // section switches to "ftp". Both are checked whatever the options say.
    for (const char* name : {"ftp", "nobody"}) {
        if (auto found = HasSystemAccount(name, "run scripts/install-deps (vsftpd makes \"ftp\")"); !found) {
            return found;
        }
    }
    // proftpd checks the anonymous folder as "ftp" before it shuts the
    // session in it.
    if (options().anonymous) {
        if (auto reached = LetSystemAccountReach("ftp", anonymousRoot()); !reached) return reached;
    }
    // mod_tls is a separate file that the configuration loads at startup. Looking for it here
    // gives a message that names the missing package.
    if (usesTls() && !fs::exists(UnpackedServerRoot() / "usr/lib/proftpd/mod_tls.so")) {
        return ::testing::AssertionFailure() << "proftpd's TLS module (proftpd-mod-crypto) is missing: "
                                             << UnpackedServerHint();
    }
    return ::testing::AssertionSuccess();
}

std::string ProftpdServer::config(std::uint16_t port) const
{
    const fs::path& f = folder();
    std::ostringstream c;
    // DefaultAddress with SocketBindTight makes the server listen on the loopback address alone
    // rather than on every interface.
    c << "ServerType standalone\n"
         "ServerName \"Ludra test proftpd\"\n"
         "DefaultServer on\n"
         "UseIPv6 off\n"
         "DefaultAddress " << kLoopbackHost << "\n"
         "SocketBindTight on\n"
         "Port " << port << "\n"
         "User nobody\n"
         "Group nogroup\n"
         "Umask 022\n"
         "AllowOverwrite on\n"
         "UseReverseDNS off\n"
         "WtmpLog off\n"
         "MaxInstances 30\n"
         // Everything the server keeps lives in its folder: nothing under
         // /run or /var/log, so servers of test programs running at the same
         // time never meet.
         "PidFile " << Quoted(f / "proftpd.pid") << "\n"
         "ScoreboardFile " << Quoted(f / "proftpd.scoreboard") << "\n"
         "DelayEngine off\n"
         "ControlsEngine off\n"
         "SystemLog " << Quoted(f / "proftpd.log") << "\n"
         "TransferLog " << Quoted(f / "xferlog") << "\n"
         "LogFormat commands \"%m %a %s %r\"\n"
         "ExtendedLog " << Quoted(f / "commands.log") << " ALL commands\n"
         // The test account has no login shell.
         "RequireValidShell off\n";
    // The asterisk makes PAM's answer on a password final: after a refusal, mod_auth_unix is not
    // asked. That module stays in the list to look up the account's ids and home.
    if (options().localUser) {
        c << "AuthPAM on\n"
             "AuthPAMConfig " << account().pamService << "\n"
             "AuthOrder mod_auth_pam.c* mod_auth_unix.c\n"
             "DefaultChdir " << Quoted(userRoot()) << "\n";
    } else {
        // This closes logins for the server as a whole; the anonymous section below opens them
        // again for its own sessions with AllowAll.
        c << "<Limit LOGIN>\n  DenyAll\n</Limit>\n";
    }
    // The order matters: ModulePath tells LoadModule where to look, and the TLS directives are
    // unknown to proftpd until mod_tls is loaded.
    if (usesTls()) {
        c << "ModulePath " << Quoted(UnpackedServerRoot() / "usr/lib/proftpd") << "\n"
             "LoadModule mod_tls.c\n"
             "TLSEngine on\n"
             "TLSLog " << Quoted(f / "tls.log") << "\n"
             "TLSProtocol TLSv1.2 TLSv1.3\n"
             "TLSRSACertificateFile " << Quoted(certificate().certificateFile()) << "\n"
             "TLSRSACertificateKeyFile " << Quoted(certificate().keyFile()) << "\n"
             "TLSVerifyClient off\n"
             "TLSRenegotiate none\n"
             "TLSRequired on\n";
        // Session reuse on data connections stays required: no
        // NoSessionReuseRequired here.
        if (options().security == FtpSecurity::implicitTls) c << "TLSOptions UseImplicitSSL\n";
    }
    // UserAlias lets a client log in as "anonymous" and become "ftp". Limit WRITE refuses uploads,
    // deletions and new folders even where file permissions would allow them.
    if (options().anonymous) {
        c << "<Anonymous " << Quoted(anonymousRoot()) << ">\n"
             "  User ftp\n"
             "  Group nogroup\n"
             "  UserAlias anonymous ftp\n"
             "  RequireValidShell off\n"
             "  <Limit LOGIN>\n    AllowAll\n  </Limit>\n"
             "  <Limit WRITE>\n    DenyAll\n  </Limit>\n"
             "</Anonymous>\n";
    }
    // Added lines come after the anonymous section is closed, so they apply to the server as a
    // whole unless they open a section themselves.
    for (const auto& line : extraLines_) c << line << "\n";
    return c.str();
}

::testing::AssertionResult ProftpdServer::writeConfig(std::uint16_t port)
{
    std::ofstream out(configFile_, std::ios::binary | std::ios::trunc);
    out << config(port);
    // A failed open or write leaves the stream in a failed state, so this one check after the
    // flush covers all three steps.
    if (!out.flush()) return ::testing::AssertionFailure() << "cannot write " << configFile_;
    return ::testing::AssertionSuccess();
}

std::vector<std::string> ProftpdServer::arguments() const
{
    // Without --nodaemon proftpd would detach, and the process that was started would end while
    // the server ran on.
    return {"--nodaemon", "--config", configFile_.string()};
}

std::vector<fs::path> ProftpdServer::logFiles() const
{
    // tls.log is listed for every security, but only a TLS configuration names it, so whoever
    // reads this list must accept a file that does not exist.
    return {folder() / "proftpd.log", folder() / "tls.log"};
}

}  // namespace test_peers
