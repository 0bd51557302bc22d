#include "peers/vsftpd_server.h"

#include "peers/loopback.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace test_peers {

namespace {

constexpr const char* kAnonymousAccount = "ftp";
constexpr const char* kUnprivilegedAccount = "nobody";

bool RunsAsRoot()
{
    return ::geteuid() == 0;
}

const char* YesNo(bool value)
{
    return value ? "YES" : "NO";
}

::testing::AssertionResult GiveToAccount(const fs::path& folder, const TestAccount& account)
{
    auto own = [&](const fs::path& path) -> ::testing::AssertionResult {
        if (::lchown(path.c_str(), account.uid, account.gid) == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "cannot give " << path << " to the test account: "
                                             << std::strerror(errno);
    };
    if (auto owned = own(folder); !owned) return owned;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::end(it); it.increment(error)) {
        if (auto owned = own(it->path()); !owned) return owned;
    }
    if (error) return ::testing::AssertionFailure() << "cannot read " << folder << ": " << error.message();
    return ::testing::AssertionSuccess();
}

}  // namespace

VsftpdServer::VsftpdServer(VsftpdLogins logins)
    : PeerServer("vsftpd"),
      logins_(logins),
      anonymousRoot_(folder() / "anonymous"),
      userRoot_(folder() / "user"),
      emptyFolder_(folder() / "empty"),
      configFile_(folder() / "vsftpd.conf"),
      logFile_(folder() / "vsftpd.log")
{
    fs::create_directories(anonymousRoot_);
    fs::create_directories(userRoot_);
    fs::create_directories(emptyFolder_);
}

void VsftpdServer::set(const std::string& key, const std::string& value)
{
    auto it = std::find_if(extraSettings_.begin(), extraSettings_.end(),
                           [&](const auto& setting) { return setting.first == key; });
    if (it != extraSettings_.end()) {
        it->second = value;
    } else {
        extraSettings_.emplace_back(key, value);
    }
}

fs::path VsftpdServer::program() const
{
    return "/usr/sbin/vsftpd";
}

std::string VsftpdServer::installHint() const
{
    return "run scripts/install-deps (apt-get install vsftpd)";
}

::testing::AssertionResult VsftpdServer::prepare()
{
    if (logins_.localUser) {
        if (auto made = EnsureTestAccount(account_); !made) return made;
        if (auto given = GiveToAccount(userRoot_, account_); !given) return given;
        // vsftpd changes into the folder as the account itself, and quietly
        // stays in the account's home when it cannot.
        if (auto reached = LetAccountReach(account_, userRoot_); !reached) return reached;
        if (auto writable = CheckAccountCanWrite(account_, userRoot_); !writable) return writable;
    }
    if (RunsAsRoot()) {
        for (const char* name : {kAnonymousAccount, kUnprivilegedAccount}) {
            if (::getpwnam(name) == nullptr) {
                return ::testing::AssertionFailure() << "the system account \"" << name
                                                     << "\" that vsftpd runs as is missing: reinstall vsftpd";
            }
        }
    }
    // vsftpd shuts its unprivileged processes in this folder and refuses one
    // that they could write to.
    std::error_code error;
    fs::permissions(emptyFolder_, fs::perms(0555), fs::perm_options::replace, error);
    if (error) return ::testing::AssertionFailure() << "cannot protect " << emptyFolder_ << ": " << error.message();
    return ::testing::AssertionSuccess();
}

VsftpdServer::Settings VsftpdServer::settings(std::uint16_t port) const
{
    Settings settings = {
        {"listen", "YES"},
        {"listen_ipv6", "NO"},
        {"listen_address", kLoopbackHost},
        {"listen_port", std::to_string(port)},
        {"background", "NO"},
        // Containers often refuse system calls that vsftpd's seccomp filter
        // is built around, and the session then dies without a reply.
        {"seccomp_sandbox", "NO"},
        {"secure_chroot_dir", emptyFolder_.string()},
        {"anonymous_enable", YesNo(logins_.anonymous)},
        {"no_anon_password", "YES"},
        {"anon_root", anonymousRoot_.string()},
        {"anon_upload_enable", "NO"},
        {"anon_mkdir_write_enable", "NO"},
        {"anon_other_write_enable", "NO"},
        {"local_enable", YesNo(logins_.localUser)},
        {"local_root", userRoot_.string()},
        {"write_enable", "YES"},
        {"local_umask", "022"},
        {"connect_from_port_20", "NO"},
        {"dirmessage_enable", "NO"},
        // Logs stay in the server's folder; with the protocol log on, vsftpd
        // writes "PASS <password>" in place of the password.
        {"syslog_enable", "NO"},
        {"xferlog_enable", "YES"},
        {"xferlog_std_format", "NO"},
        {"xferlog_file", (folder() / "xferlog").string()},
        {"vsftpd_log_file", logFile_.string()},
        {"log_ftp_protocol", "YES"},
        {"ssl_enable", "NO"},
    };
    if (logins_.localUser) settings.emplace_back("pam_service_name", account_.pamService);
    if (RunsAsRoot()) {
        settings.emplace_back("nopriv_user", kUnprivilegedAccount);
        settings.emplace_back("ftp_username", kAnonymousAccount);
    } else {
        settings.emplace_back("run_as_launching_user", "YES");
    }
    for (const auto& [key, value] : extraSettings_) {
        auto it = std::find_if(settings.begin(), settings.end(), [&](const auto& s) { return s.first == key; });
        if (it != settings.end()) {
            it->second = value;
        } else {
            settings.emplace_back(key, value);
        }
    }
    return settings;
}

::testing::AssertionResult VsftpdServer::writeConfig(std::uint16_t port)
{
    std::ofstream out(configFile_, std::ios::binary | std::ios::trunc);
    for (const auto& [key, value] : settings(port)) {
        // One setting per line: a line break inside one would add another.
        if ((key + value).find_first_of("\r\n") != std::string::npos) {
            return ::testing::AssertionFailure() << "the setting " << key << " holds a line break";
        }
        out << key << "=" << value << "\n";
    }
    if (!out.flush()) return ::testing::AssertionFailure() << "cannot write " << configFile_;
    return ::testing::AssertionSuccess();
}

std::vector<std::string> VsftpdServer::arguments() const
{
    return {configFile_.string()};
}

std::vector<fs::path> VsftpdServer::logFiles() const
{
    return {logFile_};
}

}  // namespace test_peers
