/*
 * Prepares everything an OpenSSH server needs for one test: the login, folder ownership, fresh
 * keys and the configuration file. prepare() has to come before writeConfig(), which puts login_
 * into AllowUsers and the new host key into known_hosts. The paths are fixed in the constructor,
 * except pamProgram_, which prepare() sets for keyboard-interactive logins and program() then
 * returns in place of the usual sshd. The free functions at the end build sftp-server commands,
 * and the Subsystem line uses one of them when some names are to be refused.
 */
#include "peers/sshd_server.h"

#include "peers/loopback.h"
#include "peers/run_tool.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace test_peers {

namespace {

constexpr const char* kSshKeygen = "/usr/bin/ssh-keygen";
// sshd's compiled-in privilege-separation folder.
constexpr const char* kPrivilegeSeparationFolder = "/run/sshd";

// Returns the file's text without its trailing line ends, so that a public key can be placed
// inside a longer line. A file that cannot be opened gives an empty string and no error.
std::string ReadText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string line = text.str();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

::testing::AssertionResult MakeKey(const fs::path& file, const std::string& passphrase = std::string())
{
    if (::access(kSshKeygen, X_OK) != 0) {
        return ::testing::AssertionFailure()
               << "ssh-keygen is not installed: run scripts/install-deps (apt-get install openssh-client)";
    }
    std::error_code ignored;
    // ssh-keygen asks before it overwrites a key, and nobody is there to answer, so an old pair
    // has to go first.
    fs::remove(file, ignored);
    fs::remove(fs::path(file.string() + ".pub"), ignored);
    // An empty passphrase after -N makes an unencrypted key, and giving one here at all keeps
    // ssh-keygen from asking for it.
    auto made =
        RunTool({kSshKeygen, "-q", "-t", "ed25519", "-N", passphrase, "-C", "ludra-test", "-f", file.string()});
    if (made.status != 0) return ::testing::AssertionFailure() << "ssh-keygen failed: " << Describe(made);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult EnsurePrivilegeSeparationFolder()
{
    struct stat info {};
    // If another process makes the folder between this check and mkdir(), mkdir() fails with
    // EEXIST, which counts as success too.
    if (::stat(kPrivilegeSeparationFolder, &info) == 0) return ::testing::AssertionSuccess();
    // What the package's service would make at boot; CI machines start none.
    if (::mkdir(kPrivilegeSeparationFolder, 0755) == 0 || errno == EEXIST) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cannot make " << kPrivilegeSeparationFolder
                                         << ", which sshd needs: " << std::strerror(errno);
}

}  // namespace

SshdServer::SshdServer(SshdOptions options)
    : PeerServer("sshd"),
      options_(options),
      userRoot_(folder() / "user"),
      configFile_(folder() / "sshd_config"),
      hostKey_(folder() / "host_key"),
      userKey_(folder() / "client" / "user_key"),
      authorizedKeys_(folder() / "authorized_keys"),
      knownHosts_(folder() / "client" / "known_hosts")
{
    // Made already at construction, so that a test can put files in userRoot() before the start.
    fs::create_directories(userRoot_);
    fs::create_directories(userKey_.parent_path());
}

std::string SshdServer::hostPublicKey() const
{
    return ReadText(hostKey_.string() + ".pub");
}

std::vector<std::string> SshdServer::clientOptions() const
{
    // "-F none" and the /dev/null file keep the machine's own ssh settings and known hosts out of
    // the test. BatchMode turns off all prompts, so a user key made with a passphrase cannot be
    // unlocked by asking for it.
    return {"-F", "none", "-i", userKey_.string(), "-o", "IdentitiesOnly=yes", "-o", "BatchMode=yes",
            "-o", "StrictHostKeyChecking=yes", "-o", "UserKnownHostsFile=" + knownHosts_.string(),
            "-o", "GlobalKnownHostsFile=/dev/null", "-o", "ConnectTimeout=10"};
}

::testing::AssertionResult SshdServer::replaceHostKey()
{
    // Each connection's sshd loads the host key afresh from its file.
    return MakeKey(hostKey_);
}

fs::path SshdServer::program() const
{
    return pamProgram_.empty() ? fs::path("/usr/sbin/sshd") : pamProgram_;
}

std::string SshdServer::installHint() const
{
    return "run scripts/install-deps (apt-get install openssh-server)";
}

::testing::AssertionResult SshdServer::prepare()
{
    // Comes first because later steps, such as making a folder under /run and giving files to
    // another account, need root.
    if (auto root = NeedsRoot("sshd", "it switches to the login's account"); !root) return root;
    if (auto made = EnsurePrivilegeSeparationFolder(); !made) return made;
    // These start as the ids of the test process and are replaced only for the test account, so
    // the ownership changes below serve both kinds of login.
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    if (options_.currentUser) {
        // The entry lies in storage that a later account lookup may overwrite, so the name is
        // copied into login_ straight away.
        const passwd* entry = ::getpwuid(uid);
        if (entry == nullptr) return ::testing::AssertionFailure() << "the current user has no account entry";
        login_ = entry->pw_name;
    } else {
        if (auto made = EnsureTestAccount(account_); !made) return made;
        login_ = account_.name;
        uid = account_.uid;
        gid = account_.gid;
        if (auto reached = LetAccountReach(account_, userRoot_); !reached) return reached;
    }
    for (auto it = fs::recursive_directory_iterator(userRoot_); it != fs::end(it); ++it) {
        // lchown() changes a symbolic link itself and not its target, so a link in the tree that
        // points elsewhere leaves the outside file's owner alone.
        if (::lchown(it->path().c_str(), uid, gid) != 0) {
            return ::testing::AssertionFailure() << "cannot give " << it->path() << " to " << login_;
        }
    }
    // The iterator yields only what is inside the folder, so the folder itself needs its own call.
    if (::chown(userRoot_.c_str(), uid, gid) != 0) {
        return ::testing::AssertionFailure() << "cannot give " << userRoot_ << " to " << login_;
    }
    if (!options_.currentUser) {
        // Has to follow the ownership changes, since they are what gives the account its right to
        // write here.
        if (auto writable = CheckAccountCanWrite(account_, userRoot_); !writable) return writable;
    }
    if (!options_.sftpRefusedNames.empty() && !options_.currentUser)
        return ::testing::AssertionFailure() << "an SFTP server other than sshd's own needs a login shell: currentUser";
    if (options_.keyboardInteractive) {
        if (options_.currentUser) return ::testing::AssertionFailure() << "keyboard-interactive needs the test account";
        // sshd takes its PAM service name from its program name.
        pamProgram_ = folder() / "pam" / account_.pamService;
        // Errors from the next two calls can be ignored: if the folder is missing or an old link
        // remains, create_symlink() fails and that is reported.
        std::error_code ignored;
        fs::create_directories(pamProgram_.parent_path(), ignored);
        fs::remove(pamProgram_, ignored);
        std::error_code linked;
        fs::create_symlink("/usr/sbin/sshd", pamProgram_, linked);
        if (linked) return ::testing::AssertionFailure() << "cannot link " << pamProgram_ << ": " << linked.message();
    }
    // Both key pairs are made anew on each start, so anything copied from an earlier run's public
    // keys no longer matches.
    if (auto made = MakeKey(hostKey_); !made) return made;
    if (auto made = MakeKey(userKey_, options_.userKeyPassphrase); !made) return made;
    // Truncating leaves the new user key as the only authorized one.
    std::ofstream out(authorizedKeys_, std::ios::binary | std::ios::trunc);
    out << ReadText(userKey_.string() + ".pub") << "\n";
    if (!out.flush()) return ::testing::AssertionFailure() << "cannot write " << authorizedKeys_;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SshdServer::writeConfig(std::uint16_t port)
{
    {
        std::ofstream known(knownHosts_, std::ios::binary | std::ios::trunc);
        known << "[" << kLoopbackHost << "]:" << port << " " << hostPublicKey() << "\n";
        if (!known.flush()) return ::testing::AssertionFailure() << "cannot write " << knownHosts_;
    }
    std::ofstream out(configFile_, std::ios::binary | std::ios::trunc);
    // The two login options are independent, each with its own line. A maxAuthTries of 3 adds
    // "MaxAuthTries 3", while 0 adds nothing and leaves sshd its default. With prohibit-password,
    // a login as root works with the key but not with a password, whatever passwordLogin says.
    out << "Port " << port << "\n"
        << "ListenAddress " << kLoopbackHost << "\n"
        << "HostKey " << hostKey_.string() << "\n"
        << "PidFile " << (folder() / "sshd.pid").string() << "\n"
        << "AuthorizedKeysFile " << authorizedKeys_.string() << "\n"
        // The keys live in the test home under /tmp, which everyone may
        // write to (sticky): the ownership checks of StrictModes refuse any
        // path through it.
        << "StrictModes no\n"
        // Passwords are checked against the shadow file, not through the
        // distribution's PAM service, which other tests must not depend on;
        // keyboard-interactive asks through the test account's own service.
        << "UsePAM " << (options_.keyboardInteractive ? "yes" : "no") << "\n"
        << "PubkeyAuthentication yes\n"
        << "PasswordAuthentication " << (options_.passwordLogin ? "yes" : "no") << "\n"
        << "PermitEmptyPasswords no\n"
        << "KbdInteractiveAuthentication " << (options_.keyboardInteractive ? "yes" : "no") << "\n"
        << "PermitRootLogin prohibit-password\n"
        << "AllowUsers " << login_ << "\n"
        << "UseDNS no\n"
        << "PrintMotd no\n"
        << "PrintLastLog no\n"
        << (options_.maxAuthTries > 0 ? "MaxAuthTries " + std::to_string(options_.maxAuthTries) + "\n" : "")
        << "MaxStartups 50\n"
        << "MaxSessions 50\n"
        << "LogLevel VERBOSE\n"
        // sshd's own SFTP server needs no login shell (the test account has none).
        << "Subsystem sftp " << SubsystemCommand() << "\n";
    if (!out.flush()) return ::testing::AssertionFailure() << "cannot write " << configFile_;
    return ::testing::AssertionSuccess();
}

std::string SshdServer::SubsystemCommand() const
{
    // internal-sftp runs inside sshd without starting another program, and -d sets the folder
    // where sessions begin.
    if (options_.sftpRefusedNames.empty()) return "internal-sftp -d " + userRoot_.string();
    // The login's shell reads the command: each word goes in single quotes.
    std::string command;
    for (const std::string& word : RefusingSftpServerCommand(userRoot_, options_.sftpRefusedNames)) {
        std::string quoted = "'";
        // A single quote cannot be escaped inside single quotes, so the quoting is closed, an
        // escaped quote added and the quoting opened again: it's becomes 'it'\''s'.
        for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += (command.empty() ? "" : " ") + quoted + "'";
    }
    return command;
}

std::vector<std::string> SshdServer::arguments() const
{
    // -D: the foreground; -e: the log on standard error, kept in output.log.
    return {"-D", "-e", "-f", configFile_.string()};
}

fs::path SftpServerProgram()
{
    return "/usr/lib/openssh/sftp-server";
}

std::vector<std::string> SftpServerCommand(const fs::path& startFolder)
{
    // Standard output carries the SFTP protocol itself, so log messages must go elsewhere; -e
    // sends them to standard error.
    return {SftpServerProgram().string(), "-e", "-d", startFolder.string()};
}

::testing::AssertionResult SftpServerInstalled()
{
    // Checks only that the file exists and may be executed; the program is not run.
    if (::access(SftpServerProgram().c_str(), X_OK) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "sftp-server is not installed: run scripts/install-deps (apt-get install "
                                            "openssh-sftp-server)";
}

std::vector<std::string> RefusingSftpServerCommand(const fs::path& startFolder,
                                                   const std::vector<std::string>& refusedNames)
{
    std::vector<std::string> command = {"/usr/bin/python3", std::string(LUDRA_PEERS_SOURCE_DIR) + "/refusing_sftp_server.py"};
    command.insert(command.end(), refusedNames.begin(), refusedNames.end());
    // Separates the refused names from the command of the real server. For the one name "locked"
    // the arguments after the script are: locked -- /usr/lib/openssh/sftp-server -e -d and the
    // start folder.
    command.push_back("--");
    const std::vector<std::string> server = SftpServerCommand(startFolder);
    command.insert(command.end(), server.begin(), server.end());
    return command;
}

}  // namespace test_peers
