// OpenSSH's sshd serving SFTP to a test on 127.0.0.1: a generated host key,
// a generated user key in authorized_keys, and SFTP sessions that start in
// userRoot(). The login is the test account (no shell: SFTP only, through
// sshd's own SFTP server), or the user running the tests (a shell too, for
// "ssh host cat"). Password logins are off unless asked for.
//
// Use: construct with the options, put files in userRoot(), ASSERT_TRUE(start()),
// then run ssh or sftp with clientOptions() (key, known hosts, port) and
// login()@host(). sshd runs as root: it needs /run/sshd, its fixed
// privilege-separation folder, which start() makes when missing.
//
// SftpServerCommand() runs OpenSSH's sftp-server directly, as the child that
// speaks SFTP on its standard input and output, with no sshd at all.
#pragma once

#include "peers/peer_server.h"
#include "peers/test_account.h"

namespace test_peers {

struct SshdOptions {
    bool currentUser = false;      // log in as the user running the tests, not the test account
    bool passwordLogin = false;    // also accept the test account's password
    // Ask for the test account's password by keyboard-interactive (through
    // the test account's PAM service) instead of the "password" method.
    bool keyboardInteractive = false;
    std::string userKeyPassphrase = {}; // the user key's passphrase; empty: none
    int maxAuthTries = 0;          // sshd's MaxAuthTries; 0: its default
    // Names the SFTP server answers SSH2_FX_FAILURE about (see
    // RefusingSftpServerCommand) in place of sshd's own server; sshd runs it
    // through the login's shell, so it needs currentUser.
    std::vector<std::string> sftpRefusedNames = {};
};

class SshdServer : public PeerServer {
public:
    explicit SshdServer(SshdOptions options = {});

    // Where SFTP sessions start; files put here before start() become the login's.
    const std::filesystem::path& userRoot() const { return userRoot_; }
    // The user name to log in as; filled in by start().
    const std::string& login() const { return login_; }
    // The test account (its password for password logins); filled in by start()
    // unless options.currentUser.
    const TestAccount& account() const { return account_; }
    // The private key whose public half is authorized (no passphrase).
    const std::filesystem::path& userKeyFile() const { return userKey_; }
    // A known-hosts file that names this server's host key at host():port().
    const std::filesystem::path& knownHostsFile() const { return knownHosts_; }
    // The host key's public line ("ssh-ed25519 AAAA..."), to pin.
    std::string hostPublicKey() const;
    // Gives the running server a new host key; knownHostsFile() keeps the
    // old one, as a client's would after the server was reinstalled.
    ::testing::AssertionResult replaceHostKey();
    // Options for ssh, sftp or scp that reach this server with the user key,
    // checking the host key strictly and never asking anything. The port is
    // not among them: ssh takes it as -p, sftp and scp as -P.
    std::vector<std::string> clientOptions() const;

protected:
    std::filesystem::path program() const override;
    std::string installHint() const override;
    ::testing::AssertionResult prepare() override;
    ::testing::AssertionResult writeConfig(std::uint16_t port) override;
    std::vector<std::string> arguments() const override;

private:
    // The Subsystem line's command.
    std::string SubsystemCommand() const;
    SshdOptions options_;
    std::filesystem::path userRoot_;
    std::filesystem::path configFile_;
    std::filesystem::path hostKey_;
    std::filesystem::path userKey_;
    std::filesystem::path authorizedKeys_;
    std::filesystem::path knownHosts_;
    // sshd named after the PAM service it is to use (its program name).
    std::filesystem::path pamProgram_;
    std::string login_;
    TestAccount account_;
};

// The path of OpenSSH's sftp-server, and the command that runs it directly
// with its sessions starting in startFolder, logging errors to standard error.
std::filesystem::path SftpServerProgram();
std::vector<std::string> SftpServerCommand(const std::filesystem::path& startFolder);
// Fails, with the install command, when sftp-server is missing.
::testing::AssertionResult SftpServerInstalled();
// The command of an SFTP server that is sftp-server (started in
// startFolder) except that it answers SSH2_FX_FAILURE to every request about
// an item with one of these names; its listings still show them.
std::vector<std::string> RefusingSftpServerCommand(const std::filesystem::path& startFolder,
                                                   const std::vector<std::string>& refusedNames);

}  // namespace test_peers
