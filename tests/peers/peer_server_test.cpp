/*
 * Runs the start and stop of PeerServer against small python3 scripts instead of a real server: a
 * program that is missing, one that exits with an error, one whose port is taken each time, and
 * one that ignores SIGTERM. ScriptServer passes its script and the port on the command line. Its
 * writeConfig() writes no file: it stores the port for arguments() and counts the call, so a test
 * can tell how many ports were tried.
 */
#include "peers/loopback.h"
#include "peers/peer_server.h"
#include "peers/process_tree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// A stand-in server: a python3 script that gets its port as its argument.
class ScriptServer : public test_peers::PeerServer {
public:
    explicit ScriptServer(std::string script, fs::path program = "/usr/bin/python3")
        : PeerServer("script-server"), script_(std::move(script)), program_(std::move(program))
    {
    }
    int configsWritten() const { return configsWritten_; }

protected:
    fs::path program() const override { return program_; }
    std::string installHint() const override { return "run scripts/install-deps (apt-get install script-server)"; }
    ::testing::AssertionResult prepare() override { return ::testing::AssertionSuccess(); }
    ::testing::AssertionResult writeConfig(std::uint16_t port) override
    {
        // arguments() gets no port of its own, so the one stored here must be that of the latest
        // try.
        port_ = port;
        ++configsWritten_;
        return ::testing::AssertionSuccess();
    }
    // After -c and the script, python3 puts the remaining words in sys.argv from index 1, where
    // kStubbornServer reads its port.
    std::vector<std::string> arguments() const override { return {"-c", script_, std::to_string(port_)}; }

private:
    std::string script_;
    fs::path program_;
    std::uint16_t port_ = 0;
    int configsWritten_ = 0;
};

// Ignores SIGTERM and forks a child that leaves for a session of its own,
// as FTP servers do for each connection.
constexpr const char* kStubbornServer = R"(
import os, signal, socket, sys, time
signal.signal(signal.SIGTERM, signal.SIG_IGN)
if os.fork() == 0:
    os.setsid()
    time.sleep(120)
    os._exit(0)
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", int(sys.argv[1])))
listener.listen()
time.sleep(120)
)";

TEST(PeerServer, MissingProgramFailsWithInstallCommand)
{
    ScriptServer server("", "/nonexistent/script-server");
    auto started = server.start();
    ASSERT_FALSE(started);
    EXPECT_THAT(started.message(),
                HasSubstr("script-server is not installed: run scripts/install-deps (apt-get install script-server)"));
}

TEST(PeerServer, ServerThatExitsFailsWithHowItEndedAndItsOutput)
{
    ScriptServer server("import sys\nsys.stderr.write('configuration rejected: no such option\\n')\nsys.exit(3)\n");
    auto started = server.start();
    ASSERT_FALSE(started);
    EXPECT_THAT(started.message(), HasSubstr("exited with status 3"));
    EXPECT_THAT(started.message(), HasSubstr("configuration rejected: no such option"));
    EXPECT_EQ(server.configsWritten(), 1) << "a failure that is not about the port is not worth another try";
}

TEST(PeerServer, ServerThatCannotBindTriesOtherPortsThenFails)
{
    // The script prints the bind error without touching a socket, so the outcome does not depend
    // on which ports are free on the machine.
    ScriptServer server("import sys\nsys.stderr.write('OSError: [Errno 98] Address already in use\\n')\nsys.exit(1)\n");
    auto started = server.start();
    ASSERT_FALSE(started);
    EXPECT_THAT(started.message(), HasSubstr("could not bind a port"));
    // One configuration per port: start() gives up after the third.
    EXPECT_EQ(server.configsWritten(), 3);
}

TEST(PeerServer, StopEndsServerThatIgnoresTerminateAndItsSessions)
{
    ScriptServer server(kStubbornServer);
    ASSERT_TRUE(server.start()) << server.logTail();
    // The list must be taken before stop(): once the server is gone, its child has another parent
    // and can no longer be found by descent.
    std::vector<pid_t> processes = server.processes();
    // The listener and its forked child. The script forks before it listens, so both exist once
    // start() has seen a connection accepted.
    EXPECT_EQ(processes.size(), 2u);

    server.stop();
    EXPECT_FALSE(server.isRunning());
    EXPECT_FALSE(test_peers::AcceptsConnections(server.port()));
    for (pid_t pid : processes) EXPECT_FALSE(test_peers::IsAlive(pid)) << "process " << pid << " still runs";
}

}  // namespace
