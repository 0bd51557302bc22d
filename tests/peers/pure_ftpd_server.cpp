/*
 * Runs pure-ftpd from command-line options alone, with no configuration file. prepareServer() has
 * to come before arguments(): it finds the home folder that the anonymous mount covers and builds
 * the password database that the options name. With anonymous logins the program started is
 * unshare, and the server's own path comes later among the arguments. The port reaches the command
 * line through port_, set by writeConfig().
 */
#include "peers/pure_ftpd_server.h"

#include "peers/loopback.h"
#include "peers/run_tool.h"

#include <crypt.h>
#include <fstream>

namespace fs = std::filesystem;

namespace test_peers {

PureFtpdServer::PureFtpdServer(FtpServerOptions options)
    : FtpPeerServer("pure-ftpd", options), passwordDatabase_(folder() / "pureftpd.pdb")
{
}

void PureFtpdServer::add(const std::vector<std::string>& options)
{
    // An option and its value are separate elements, passed on in the order given.
    extraOptions_.insert(extraOptions_.end(), options.begin(), options.end());
}

fs::path PureFtpdServer::server() const
{
    return UnpackedServerRoot() / "usr/sbin/pure-ftpd";
}

fs::path PureFtpdServer::program() const
{
    // Anonymous sessions need the mount namespace; the server itself is
    // checked in prepareServer().
    return options().anonymous ? fs::path(kUnshare) : server();
}

std::string PureFtpdServer::installHint() const
{
    // The hint follows program(): with anonymous logins the program that may be missing is
    // unshare, not pure-ftpd.
    return options().anonymous ? "util-linux provides unshare" : UnpackedServerHint();
}

::testing::AssertionResult PureFtpdServer::prepareServer()
{
    if (::access(server().c_str(), X_OK) != 0) {
        return ::testing::AssertionFailure() << "pure-ftpd is not installed: " << UnpackedServerHint();
    }
    // This comes before the check for root, so the reason given is the same under any account.
    if (options().security == FtpSecurity::implicitTls) {
        return ::testing::AssertionFailure() << "Debian's pure-ftpd is built without implicit TLS; use vsftpd or "
                                                "proftpd for it";
    }
    if (auto root = NeedsRoot("pure-ftpd", "it mounts the anonymous folder and switches to the test account");
        !root) {
        return root;
    }
    // anonymousHome_ is filled only for anonymous logins, the one case in which arguments() reads
    // it.
    if (options().anonymous) {
        if (auto found = FindAnonymousHome(anonymousHome_); !found) return found;
    }
    if (options().localUser) return makePasswordDatabase();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PureFtpdServer::makePasswordDatabase()
{
    const fs::path pureFtpdPw = UnpackedServerRoot() / "usr/bin/pure-pw";
    const fs::path passwordFile = folder() / "pureftpd.passwd";
    // pure-pw would hash with its memory-hard default, which costs seconds at
    // every login; the database takes crypt()'s SHA-512 hashes as well.
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    // crypt_r() needs this structure zeroed before its first use, which the braces do. The hash
    // points into it, so it must live until the password file is written.
    crypt_data data{};
    // With no random bytes passed in, crypt_gensalt_rn() gets its own from the system, and a count
    // of 0 selects the method's default cost.
    const char* hash = ::crypt_gensalt_rn("$6$", 0, nullptr, 0, salt, sizeof salt) == nullptr
                           ? nullptr
                           : ::crypt_r(account().password.c_str(), salt, &data);
    // crypt_r() can report failure with a string that starts with "*" instead of a null pointer,
    // so the first character is checked too.
    if (hash == nullptr || hash[0] != '$') return ::testing::AssertionFailure() << "crypt cannot hash the password";
    {
        std::ofstream out(passwordFile, std::ios::binary | std::ios::trunc);
        // -D in pure-pw's terms: the session starts in userRoot() without
        // being shut in it, as the other servers' local sessions do.
        out << account().name << ":" << hash << ":" << account().uid << ":" << account().gid
            << "::" << userRoot().string() << "::::::::::::\n";
        if (!out.flush()) return ::testing::AssertionFailure() << "cannot write " << passwordFile;
    }
    std::error_code error;
    // Replacing the mode leaves read and write for the owner only, whatever the umask gave the new
    // file; it holds a password hash.
    fs::permissions(passwordFile, fs::perms(0600), fs::perm_options::replace, error);
    if (error) return ::testing::AssertionFailure() << "cannot protect " << passwordFile << ": " << error.message();
    // The server reads the indexed database, not the text file, so mkdb has to run after the file
    // is complete. Nothing in it depends on the port, so one database serves every port tried.
    auto made = RunTool({pureFtpdPw.string(), "mkdb", passwordDatabase_.string(), "-f", passwordFile.string()});
    if (made.status != 0) return ::testing::AssertionFailure() << "pure-pw mkdb failed: " << Describe(made);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PureFtpdServer::writeConfig(std::uint16_t port)
{
    port_ = port;  // pure-ftpd takes everything on its command line
    return ::testing::AssertionSuccess();
}

std::vector<std::string> PureFtpdServer::arguments() const
{
    std::vector<std::string> words;
    if (options().anonymous) words = MountedOverAnonymousHome(anonymousRoot(), anonymousHome_, {});
    words.push_back(server().string());
    // The list has no --daemonize, so the server stays in the foreground. The umask pair is for
    // files, then folders: 133 turns 666 into 644, and 022 turns 777 into 755. The test account's
    // uid must be at least 100, or --minuid refuses its login. This local name hides options(),
    // hence the this-> below.
    const std::vector<std::string> options = {
        "--bind", std::string(kLoopbackHost) + "," + std::to_string(port_),
        "--ipv4only",
        "--dontresolve",
        "--pidfile", (folder() / "pure-ftpd.pid").string(),
        "--altlog", "clf:" + (folder() / "xferlog").string(),
        "--anonymouscantupload",
        "--umask", "133:022",
        "--minuid", "100",
        "--maxclientsnumber", "50",
        "--maxclientsperip", "50",
    };
    words.insert(words.end(), options.begin(), options.end());
    // Anonymous logins alone give --anonymousonly; local logins alone give --noanonymous and
    // --login; with both, only --login is added.
    if (!this->options().anonymous) words.push_back("--noanonymous");
    if (this->options().localUser) {
        words.push_back("--login");
        words.push_back("puredb:" + passwordDatabase_.string());
    } else {
        words.push_back("--anonymousonly");
    }
    if (usesTls()) {
        // 3: the login and every data connection must use TLS.
        words.insert(words.end(), {"--tls", "3", "--certfile", certificate().combinedFile().string()});
    }
    // Added options come last, after all of the harness's own.
    words.insert(words.end(), extraOptions_.begin(), extraOptions_.end());
    return words;
}

std::vector<fs::path> PureFtpdServer::logFiles() const
{
    return {folder() / "xferlog"};
}

}  // namespace test_peers
