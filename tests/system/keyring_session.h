// A private keyring for a test program: a D-Bus session bus of its own (no
// service is ever started on demand on it) and gnome-keyring-daemon on that
// bus with an unlocked login keyring (password "pw"), both living in the
// test home and stopped when the program ends; the daemon can be stopped and
// started again in between. The program's
// DBUS_SESSION_BUS_ADDRESS points at the bus from set-up on.
//
// Register it before the tests run:
//   const auto* const kKeyring = ::testing::AddGlobalTestEnvironment(new test_support::KeyringSession);
#pragma once

#include "support/test_home.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace test_support {

inline constexpr const char* kLoginKeyring = "/org/freedesktop/secrets/collection/login";

class KeyringSession : public ::testing::Environment {
public:
    void SetUp() override
    {
        for (const char* program : {"/usr/bin/dbus-daemon", "/usr/bin/dbus-send", "/usr/bin/gnome-keyring-daemon",
                                    "/usr/bin/secret-tool"}) {
            ASSERT_EQ(::access(program, X_OK), 0)
                << program << " is missing: apt-get install dbus dbus-bin gnome-keyring libsecret-tools";
        }
        const std::filesystem::path folder = TestHome() / "keyring-session";
        std::filesystem::create_directories(folder);
        const std::filesystem::path socket = folder / "bus";
        WriteFile(folder / "bus.conf", "<busconfig>\n"
                                       "  <type>session</type>\n"
                                       "  <listen>unix:path=" + socket.string() + "</listen>\n"
                                       "  <auth>EXTERNAL</auth>\n"
                                       "  <policy context=\"default\">\n"
                                       "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                       "    <allow eavesdrop=\"true\"/>\n"
                                       "    <allow own=\"*\"/>\n"
                                       "  </policy>\n"
                                       "</busconfig>\n");
        mBus = Spawn({"/usr/bin/dbus-daemon", "--nofork", "--config-file=" + (folder / "bus.conf").string()}, "",
                     folder / "dbus.log");
        ASSERT_GT(mBus, 0);
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(socket); })) << "the session bus did not start";
        ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket.string()).c_str(), 1);

        StartKeyringDaemon();
    }

    // Starts the keyring daemon (again) and waits for its unlocked login
    // keyring, which keeps the items stored before it was stopped.
    void StartKeyringDaemon()
    {
        const std::filesystem::path folder = TestHome() / "keyring-session";
        mKeyring = Spawn({"/usr/bin/gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"}, "pw",
                         folder / "keyring.log");
        ASSERT_GT(mKeyring, 0);
        ASSERT_TRUE(WaitFor([] { return DefaultKeyringIsReady(); }))
            << "gnome-keyring-daemon did not offer an unlocked login keyring; see " << (folder / "keyring.log");
    }

    // Stops the daemon, as on a desktop without a keyring: the bus stays.
    void StopKeyringDaemon() { Stop(mKeyring); }

    // A new daemon in place of the running one, as after a crash or a new
    // login: the items stay, the login keyring is unlocked again, and the
    // sessions opened with the old daemon are gone.
    void RestartKeyringDaemon()
    {
        StopKeyringDaemon();
        StartKeyringDaemon();
    }

    // A new daemon that keeps its keyrings in an empty folder and unlocks
    // none: the Secret Service answers, with no default keyring (only the
    // session's keyring in memory). RestartKeyringDaemon brings the login
    // keyring back.
    void RestartKeyringDaemonWithoutDefault()
    {
        StopKeyringDaemon();
        const std::filesystem::path folder = TestHome() / "keyring-session";
        const std::filesystem::path empty = folder / "no-keyrings";
        std::filesystem::remove_all(empty);
        std::filesystem::create_directories(empty);
        // env runs the daemon in its own place: the process id is the daemon's.
        mKeyring = Spawn({"/usr/bin/env", "XDG_DATA_HOME=" + empty.string(), "/usr/bin/gnome-keyring-daemon",
                          "--foreground", "--components=secrets"},
                         "", folder / "keyring.log");
        ASSERT_GT(mKeyring, 0);
        ASSERT_TRUE(WaitFor([] { return DefaultKeyring() == "/"; }))
            << "gnome-keyring-daemon did not answer without a default keyring; see " << (folder / "keyring.log");
    }

    void TearDown() override
    {
        Stop(mKeyring);
        Stop(mBus);
    }

    // Locks the login keyring, as the desktop does when the screen locks.
    static void LockLoginKeyring()
    {
        const auto result = RunCommand(std::string("dbus-send --session --print-reply --dest=org.freedesktop.secrets "
                                                   "/org/freedesktop/secrets org.freedesktop.Secret.Service.Lock "
                                                   "array:objpath:") +
                                       kLoginKeyring + " 2>&1");
        ASSERT_EQ(result.status, 0) << result.output;
    }

private:
    // The object path the service's "default" alias names ("/" for none);
    // empty when no service answers.
    static std::string DefaultKeyring()
    {
        const auto result = RunCommand(
            "dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets "
            "org.freedesktop.Secret.Service.ReadAlias string:default 2>/dev/null");
        const size_t at = result.output.find("object path \"");
        if (result.status != 0 || at == std::string::npos) return {};
        const size_t start = at + 13;
        return result.output.substr(start, result.output.find('"', start) - start);
    }

    static bool DefaultKeyringIsReady() { return DefaultKeyring() == kLoginKeyring; }

    template <class Condition>
    static bool WaitFor(Condition condition)
    {
        for (int attempt = 0; attempt < 400; ++attempt) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }

    // Starts the program with the input on its standard input and its output
    // in the log; the process id, or -1.
    static pid_t Spawn(const std::vector<std::string>& arguments, const std::string& input,
                       const std::filesystem::path& log)
    {
        int pipeEnds[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        std::vector<char*> argv;
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[0]);
        // A short input fits the pipe, so the write never waits for the child.
        if (!input.empty()) {
            [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], input.data(), input.size());
        }
        ::close(pipeEnds[1]);
        return pid;
    }

    static void Stop(pid_t& pid)
    {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
    }

    pid_t mBus = -1;
    pid_t mKeyring = -1;
};

}  // namespace test_support
