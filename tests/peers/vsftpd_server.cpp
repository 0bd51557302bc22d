/*
 * Turns a test's FTP options into a vsftpd configuration file and answers the questions its base
 * class asks about the program, its argument and its log. The constructor fixes the paths inside
 * the server's folder, set() collects overrides, and settings() merges both for a given port.
 * writeConfig() writes that list to the file which arguments() then names to vsftpd. Overrides are
 * read when the file is written, so a later set() does not reach it.
 */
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

// Checked by prepareServer() and written by settings(), so the accounts looked up are the ones
// vsftpd is told to use.
constexpr const char* kAnonymousAccount = "ftp";
constexpr const char* kUnprivilegedAccount = "nobody";

const char* YesNo(bool value)
{
    return value ? "YES" : "NO";
}

}  // namespace

// The base class is built first, which is why folder() can be used for the paths here. Creating
// the folder throws if it fails; an existing one is accepted.
VsftpdServer::VsftpdServer(FtpServerOptions options)
    : FtpPeerServer("vsftpd", options),
      emptyFolder_(folder() / "empty"),
      configFile_(folder() / "vsftpd.conf"),
      logFile_(folder() / "vsftpd.log")
{
    fs::create_directories(emptyFolder_);
}

// Keeps one entry per key: setting a key to "1" and then to "2" leaves a single entry holding "2".
// Values are not checked until writeConfig().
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

::testing::AssertionResult VsftpdServer::prepareServer()
{
    // settings() names these two accounts only when running as root, so other users can do without
    // them.
    if (RunsAsRoot()) {
        for (const char* name : {kAnonymousAccount, kUnprivilegedAccount}) {
            if (auto found = HasSystemAccount(name, "reinstall vsftpd"); !found) return found;
        }
    }
    // vsftpd shuts its unprivileged processes in this folder and refuses one
    // that they could write to.
    std::error_code error;
    // Mode 0555 lets everyone read and enter but not write; replace drops whatever other bits the
    // folder had.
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
        {"anonymous_enable", YesNo(options().anonymous)},
        {"no_anon_password", "YES"},
        {"anon_root", anonymousRoot().string()},
        {"anon_upload_enable", "NO"},
        {"anon_mkdir_write_enable", "NO"},
        {"anon_other_write_enable", "NO"},
        {"local_enable", YesNo(options().localUser)},
        {"local_root", userRoot().string()},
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
        {"ssl_enable", YesNo(usesTls())},
    };
    if (usesTls()) {
        // With explicit TLS implicit_ssl is NO, so the session begins in clear text and is
        // upgraded by AUTH TLS.
        const Settings tls = {
            {"implicit_ssl", YesNo(options().security == FtpSecurity::implicitTls)},
            {"rsa_cert_file", certificate().certificateFile().string()},
            {"rsa_private_key_file", certificate().keyFile().string()},
            // vsftpd's compiled-in list is a single cipher that many
            // clients no longer offer; its manual's list is out of date.
            {"ssl_ciphers", "HIGH"},
            {"require_ssl_reuse", "YES"},
            {"allow_anon_ssl", "YES"},
            {"force_local_logins_ssl", "YES"},
            {"force_local_data_ssl", "YES"},
            {"ssl_request_cert", "NO"},
        };
        settings.insert(settings.end(), tls.begin(), tls.end());
    }
    if (options().localUser) settings.emplace_back("pam_service_name", account().pamService);
    // Only root can switch to other accounts, so any other user needs the mode that stays with the
    // launching user.
    if (RunsAsRoot()) {
        settings.emplace_back("nopriv_user", kUnprivilegedAccount);
        settings.emplace_back("ftp_username", kAnonymousAccount);
    } else {
        settings.emplace_back("run_as_launching_user", "YES");
    }
    // Overrides are applied last so that they can replace any value above. With TLS on,
    // ssl_request_cert is changed in place; with TLS off it is not in the list and is appended.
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
    // Truncating means that a file written again for another port keeps no line from the earlier
    // one.
    std::ofstream out(configFile_, std::ios::binary | std::ios::trunc);
    for (const auto& [key, value] : settings(port)) {
        // One setting per line: a line break inside one would add another.
        if ((key + value).find_first_of("\r\n") != std::string::npos) {
            return ::testing::AssertionFailure() << "the setting " << key << " holds a line break";
        }
        // vsftpd accepts no spaces around the equals sign.
        out << key << "=" << value << "\n";
    }
    // Flushing pushes out buffered text, so a failed open or a full disk is noticed here, before
    // vsftpd reads the file.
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
