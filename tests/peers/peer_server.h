// A real server that a test runs on 127.0.0.1: its own folder under the test
// home (configuration, served folders, logs), a free port, the program in
// its foreground mode, and nothing left running when the test ends, even
// when it fails. One subclass per kind of server writes its configuration.
//
// Use: construct, put fixture files in the subclass's folders, ASSERT_TRUE(start()),
// connect to host():port(), stop() (also done by the destructor).
#pragma once

#include "peers/child_process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace test_peers {

class PeerServer {
public:
    virtual ~PeerServer();
    PeerServer(const PeerServer&) = delete;
    PeerServer& operator=(const PeerServer&) = delete;

    // Prepares the folder, starts the program on a free port and waits until
    // it accepts connections. A missing program, a program that exits or one
    // that does not listen in time fails with the reason and the log's tail.
    ::testing::AssertionResult start();
    // Ends the server and every process it started; safe to call twice.
    void stop();

    bool isRunning();
    const char* host() const;
    std::uint16_t port() const { return port_; }
    const std::string& name() const { return name_; }
    // The server's own folder; its configuration and logs live here.
    const std::filesystem::path& folder() const { return folder_; }
    // The server and the live processes it started (such as sessions).
    std::vector<pid_t> processes() const;
    // The last lines of the server's output and log files, for failure messages.
    std::string logTail() const;

protected:
    // name is the program's name, used for the folder and in messages.
    explicit PeerServer(std::string name);

    // The program's absolute path and how to install it when it is missing:
    // "run scripts/install-deps (apt-get install vsftpd)".
    virtual std::filesystem::path program() const = 0;
    virtual std::string installHint() const = 0;
    // Once per start(), before a port is chosen: folders, accounts, keys.
    virtual ::testing::AssertionResult prepare() = 0;
    // For each port tried: writes the configuration that listens on it.
    virtual ::testing::AssertionResult writeConfig(std::uint16_t port) = 0;
    // The arguments after the program's path, for the last configuration written.
    virtual std::vector<std::string> arguments() const = 0;
    // Log files of the server's own besides its standard output and error.
    virtual std::vector<std::filesystem::path> logFiles() const { return {}; }
    // Whether an exit that wrote nothing (described as by exitDescription)
    // is how this server says its port was taken.
    virtual bool silentExitMeansPortTaken(const std::string& /*exit*/) const { return false; }

private:
    enum class Launch { ready, portTaken, failed };
    Launch launch(std::uint16_t port, ::testing::AssertionResult& failure);
    bool looksLikePortTaken() const;

    std::string name_;
    std::filesystem::path folder_;
    std::filesystem::path outputFile_;
    std::uint16_t port_ = 0;
    ChildProcess process_;
};

// Whether the program runs as root, as CI does: servers then run as they
// were built to (privileged listener, sessions under other accounts).
bool RunsAsRoot();

// Succeeds as root; otherwise says that server needs root, and why.
::testing::AssertionResult NeedsRoot(const std::string& server, const std::string& why);

// Whether a system account exists; servers as root run anonymous sessions
// under "ftp" and their unprivileged parts under "nobody".
::testing::AssertionResult HasSystemAccount(const char* name, const std::string& installHint);

}  // namespace test_peers
