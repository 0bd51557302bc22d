/*
 * Holds what the FTP servers under test share: their folders, the test account, the TLS
 * certificate and the anonymous home. The constructor makes the folders, and prepare() sets up the
 * account and certificate before it calls the concrete server's prepareServer(). The free
 * functions at the end help servers that serve anonymous users from the home of the system account
 * "ftp".
 */
#include "peers/ftp_peer_server.h"

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace test_peers {

namespace {

::testing::AssertionResult GiveToAccount(const fs::path& folder, const TestAccount& account)
{
    auto own = [&](const fs::path& path) -> ::testing::AssertionResult {
        // lchown changes a symbolic link itself, so a link in the folder cannot pass ownership of
        // its target to the account.
        if (::lchown(path.c_str(), account.uid, account.gid) == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "cannot give " << path << " to the test account: "
                                             << std::strerror(errno);
    };
    // The recursive iterator yields only what lies below the folder, so the folder itself is done
    // first.
    if (auto owned = own(folder); !owned) return owned;
    std::error_code error;
    // A failed step sets error and ends the loop; the check after it tells that apart from
    // reaching the end.
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::end(it); it.increment(error)) {
        if (auto owned = own(it->path()); !owned) return owned;
    }
    if (error) return ::testing::AssertionFailure() << "cannot read " << folder << ": " << error.message();
    return ::testing::AssertionSuccess();
}

}  // namespace

fs::path UnpackedServerRoot()
{
    return fs::path(LUDRA_PEERS_DIR) / "root";
}

std::string UnpackedServerHint()
{
    return "run scripts/install-deps, then scripts/unpack-ftp-servers " + std::string(LUDRA_PEERS_DIR) +
           " (the build runs it; it needs the package mirror)";
}

FtpPeerServer::FtpPeerServer(std::string name, FtpServerOptions options)
    : PeerServer(std::move(name)),
      options_(options),
      anonymousRoot_(folder() / "anonymous"),
      userRoot_(folder() / "user")
{
    // Made here and not in prepare(), so that tests can fill the folders before start().
    fs::create_directories(anonymousRoot_);
    fs::create_directories(userRoot_);
}

::testing::AssertionResult FtpPeerServer::prepare()
{
    if (options_.localUser) {
        // This must come first: the steps below need the uid and gid it fills in.
        if (auto made = EnsureTestAccount(account_); !made) return made;
        if (auto given = GiveToAccount(userRoot_, account_); !given) return given;
        // Servers change into the folder as the account itself, and some
        // quietly stay in the account's home when they cannot.
        if (auto reached = LetAccountReach(account_, userRoot_); !reached) return reached;
        if (auto writable = CheckAccountCanWrite(account_, userRoot_); !writable) return writable;
    }
    // A certificate that already exists is kept, so preparing again does not replace the one
    // clients were told to trust.
    if (usesTls() && certificate_.empty()) {
        if (auto made = MakeTlsCertificate(folder() / "tls", certificate_); !made) return made;
    }
    return prepareServer();
}

::testing::AssertionResult FindAnonymousHome(fs::path& home)
{
    const passwd* ftp = ::getpwnam("ftp");
    // With the account missing, this call supplies the failure message and the hint.
    if (ftp == nullptr) return HasSystemAccount("ftp", "run scripts/install-deps (vsftpd makes \"ftp\")");
    home = ftp->pw_dir;
    if (!fs::is_directory(home)) {
        return ::testing::AssertionFailure() << "the home folder " << home
                                             << " of the system account \"ftp\" is missing: reinstall vsftpd";
    }
    return ::testing::AssertionSuccess();
}

std::vector<std::string> MountedOverAnonymousHome(const fs::path& folder, const fs::path& home,
                                                  const std::vector<std::string>& command)
{
    // The mount lives and dies with the server's own namespace.
    std::vector<std::string> words = {"--mount", "--propagation", "private", "--", "/bin/sh", "-c",
                                      "mount --bind \"$1\" \"$2\" && shift 2 && exec \"$@\"", "sh",
                                      folder.string(), home.string()};
    // The shell sees "sh" as $0, folder as $1 and home as $2; after "shift 2" only the command is
    // left, and exec runs it in the same process. Passing the paths as arguments means that spaces
    // in them need no quoting.
    words.insert(words.end(), command.begin(), command.end());
    return words;
}

}  // namespace test_peers
