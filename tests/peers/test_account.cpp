#include "peers/test_account.h"

#include "peers/run_tool.h"
#include "support/test_home.h"

#include <cerrno>
#include <chrono>
#include <crypt.h>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <shadow.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace test_peers {

namespace {

constexpr const char* kAccountName = "ludratest";
// Fixed so that test programs running at the same time agree on it; it guards
// nothing but this account, which has no shell and no files of its own.
constexpr const char* kAccountPassword = "ludra-peer-test-7Q2x";
// Marks the account as the harness's own: an account of the same name that
// lacks it belongs to someone else and is never touched.
constexpr const char* kAccountComment = "Ludra test peers (throwaway test account)";
constexpr const char* kAccountHome = "/var/lib/ludratest";
constexpr const char* kPamService = "ludra-test-peers";
// Test programs that start at the same time make the account one after the
// other under this lock: useradd and chpasswd run by two of them at once
// have been seen to leave an account other than the one each was told of.
constexpr const char* kLockFile = "/run/lock/ludra-test-account.lock";

// The distribution's own PAM services for FTP servers also require a login
// shell listed in /etc/shells; ours checks the password alone and admits no
// other account, so that a server started by a test cannot log in a real user.
// It skips pam_unix's pause after a wrong password, which the server adds anyway.
std::string PamServiceText()
{
    std::string user = kAccountName;
    return "# Made by Ludra's test harness for its throwaway account \"" + user +
           "\"; safe to delete.\n"
           "auth     requisite  pam_succeed_if.so quiet user = " + user + "\n"
           "auth     required   pam_unix.so nodelay\n"
           "account  requisite  pam_succeed_if.so quiet user = " + user + "\n"
           "account  required   pam_unix.so\n"
           "session  required   pam_permit.so\n";
}

// useradd and chpasswd lock /etc/passwd and /etc/shadow, and test programs
// running at the same time may hold the lock for a moment.
template <typename Attempt>
bool Retry(Attempt attempt)
{
    for (int round = 0; round < 10; ++round) {
        if (attempt()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

::testing::AssertionResult InstallPamService()
{
    fs::path service = fs::path("/etc/pam.d") / kPamService;
    std::string wanted = PamServiceText();
    {
        std::ifstream in(service, std::ios::binary);
        std::ostringstream current;
        current << in.rdbuf();
        if (in && current.str() == wanted) return ::testing::AssertionSuccess();
    }
    // Written beside it and renamed, so a server starting at the same time in
    // another test program never reads half a file.
    fs::path temporary = service;
    temporary += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << wanted;
        if (!out.flush()) return ::testing::AssertionFailure() << "cannot write " << temporary;
    }
    std::error_code error;
    fs::permissions(temporary, fs::perms(0644), error);
    fs::rename(temporary, service, error);
    if (error) {
        fs::remove(temporary, error);
        return ::testing::AssertionFailure() << "cannot install the PAM service " << service;
    }
    return ::testing::AssertionSuccess();
}

// Holds an exclusive flock on a file for its lifetime; released by close,
// and by the kernel when the program dies holding it.
class AccountLock {
public:
    AccountLock() : fd_(::open(kLockFile, O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (fd_ < 0) return;
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~AccountLock()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    AccountLock(const AccountLock&) = delete;
    AccountLock& operator=(const AccountLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_;
};

::testing::AssertionResult MakeAccount()
{
    std::string output;
    bool made = Retry([&] {
        if (::getpwnam(kAccountName) != nullptr) return true;
        auto result = RunTool({"/usr/sbin/useradd", "--system", "--user-group", "--no-create-home", "--home-dir",
                               kAccountHome, "--shell", "/usr/sbin/nologin", "--comment", kAccountComment,
                               kAccountName},
                              "");
        output = result.output;
        return result.status == 0;
    });
    if (!made) return ::testing::AssertionFailure() << "useradd could not make the test account: " << output;
    return ::testing::AssertionSuccess();
}

// Whether the shadow entry already holds the test password, so that a test
// program does not rewrite /etc/shadow while another one's server reads it.
bool PasswordIsSet()
{
    const spwd* entry = ::getspnam(kAccountName);
    if (entry == nullptr || entry->sp_pwdp == nullptr || entry->sp_pwdp[0] != '$') return false;
    crypt_data data{};
    const char* hash = ::crypt_r(kAccountPassword, entry->sp_pwdp, &data);
    return hash != nullptr && std::strcmp(hash, entry->sp_pwdp) == 0;
}

::testing::AssertionResult SetPassword()
{
    if (PasswordIsSet()) return ::testing::AssertionSuccess();
    std::string output;
    std::string line = std::string(kAccountName) + ":" + kAccountPassword + "\n";
    bool passwordSet = Retry([&] {
        auto result = RunTool({"/usr/sbin/chpasswd"}, line);
        output = result.output;
        return result.status == 0;
    });
    if (!passwordSet) return ::testing::AssertionFailure() << "chpasswd could not set the test account's password: " << output;
    return ::testing::AssertionSuccess();
}

bool CanSearch(const TestAccount& account, const struct stat& info)
{
    if (info.st_uid == account.uid) return (info.st_mode & S_IXUSR) != 0;
    if (info.st_gid == account.gid) return (info.st_mode & S_IXGRP) != 0;
    return (info.st_mode & S_IXOTH) != 0;
}

bool IsWithin(const fs::path& path, const fs::path& folder)
{
    auto [end, ignored] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

}  // namespace

::testing::AssertionResult EnsureTestAccount(TestAccount& account)
{
    if (::geteuid() != 0) {
        return ::testing::AssertionFailure()
               << "a local-user login needs root: the server checks the password of the system account \""
               << kAccountName << "\" through PAM, and the test harness makes that account with useradd; "
               << "run the tests as root (CI does)";
    }
    AccountLock lock;
    if (!lock.held()) {
        return ::testing::AssertionFailure() << "cannot lock " << kLockFile << ": " << std::strerror(errno);
    }
    if (auto result = MakeAccount(); !result) return result;
    const passwd* entry = ::getpwnam(kAccountName);
    if (entry == nullptr) return ::testing::AssertionFailure() << "the test account \"" << kAccountName << "\" is missing";
    if (std::string(entry->pw_gecos) != kAccountComment) {
        return ::testing::AssertionFailure()
               << "a system account \"" << kAccountName
               << "\" exists that the test harness did not make; it is left alone, and local-user tests cannot run";
    }
    account.name = entry->pw_name;
    account.uid = entry->pw_uid;
    account.gid = entry->pw_gid;
    account.home = entry->pw_dir;
    account.password = kAccountPassword;
    account.pamService = kPamService;

    // Servers change into the home before any folder of the test's, so it
    // must exist; it stays root's and empty.
    std::error_code error;
    fs::create_directories(account.home, error);
    if (!fs::is_directory(account.home)) {
        return ::testing::AssertionFailure() << "cannot make the test account's home " << account.home;
    }
    if (auto result = InstallPamService(); !result) return result;
    return SetPassword();
}

::testing::AssertionResult LetSystemAccountReach(const char* name, const fs::path& folder)
{
    const passwd* entry = ::getpwnam(name);
    if (entry == nullptr) return ::testing::AssertionFailure() << "the system account \"" << name << "\" is missing";
    const std::string uid = std::to_string(entry->pw_uid);
    const std::string gid = std::to_string(entry->pw_gid);
    const fs::path home = fs::weakly_canonical(test_support::TestHome());
    fs::path path;
    for (const auto& part : fs::weakly_canonical(folder)) {
        path /= part;
        if (RunTool({"/usr/bin/setpriv", "--reuid", uid, "--regid", gid, "--init-groups", "--", "/usr/bin/test", "-x",
                     path.string()})
                .status == 0) {
            continue;
        }
        if (!IsWithin(path, home)) {
            return ::testing::AssertionFailure() << "the system account \"" << name << "\" cannot reach " << folder
                                                 << ": it may not search " << path;
        }
        if (::access("/usr/bin/setfacl", X_OK) != 0) {
            return ::testing::AssertionFailure() << "setfacl is missing: run scripts/install-deps (apt-get install acl)";
        }
        auto granted = RunTool({"/usr/bin/setfacl", "-m", "u:" + uid + ":x", path.string()});
        if (granted.status != 0) {
            return ::testing::AssertionFailure() << "cannot let \"" << name << "\" search " << path << ": "
                                                 << Describe(granted);
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult CheckAccountCanWrite(const TestAccount& account, const fs::path& folder)
{
    // setpriv takes the account's identity with its groups as a server's
    // session does, so this sees exactly what a session will.
    auto result = RunTool({"/usr/bin/setpriv", "--reuid", std::to_string(account.uid), "--regid",
                           std::to_string(account.gid), "--init-groups", "--", "/usr/bin/test", "-w", folder.string(),
                           "-a", "-x", folder.string()});
    if (result.status == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the test account \"" << account.name << "\" (uid " << account.uid
                                         << ") cannot enter and write " << folder
                                         << "; a session would stay in its home instead (" << Describe(result) << ")";
}

::testing::AssertionResult LetAccountReach(const TestAccount& account, const fs::path& folder)
{
    const fs::path home = fs::weakly_canonical(test_support::TestHome());
    const fs::path target = fs::weakly_canonical(folder);
    fs::path path;
    for (const auto& part : target) {
        path /= part;
        struct stat info;
        if (::stat(path.c_str(), &info) != 0) {
            return ::testing::AssertionFailure() << "cannot read " << path << ": " << std::strerror(errno);
        }
        if (CanSearch(account, info)) continue;
        // Only folders without group rights change, so no other group loses any.
        // A folder of the test's whose group rights are in use already (the
        // mask of the entry a server's own account got) gives the account an
        // entry of its own instead.
        if (IsWithin(path, home) && (info.st_mode & S_IRWXG) != 0)
            return LetSystemAccountReach(account.name.c_str(), target);
        if (!IsWithin(path, home)) {
            return ::testing::AssertionFailure() << "the test account \"" << account.name << "\" cannot reach "
                                                 << target << ": it may not search " << path;
        }
        if (::chown(path.c_str(), static_cast<uid_t>(-1), account.gid) != 0 ||
            ::chmod(path.c_str(), (info.st_mode & 07777) | S_IXGRP) != 0) {
            return ::testing::AssertionFailure() << "cannot let the test account search " << path << ": "
                                                 << std::strerror(errno);
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace test_peers
