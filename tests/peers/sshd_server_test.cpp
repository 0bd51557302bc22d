/*
 * Runs the ssh and sftp clients against servers started by SshdServer, and the SFTP server program
 * on its own over pipes. The server tests start the server, build a command line from its port,
 * login and host, run it with RunTool and judge the exit status. Files wanted on the remote side
 * are written before start(), and the server's log tail goes into the message when a client run
 * fails.
 */
#include "peers/peer_checks.h"
#include "peers/run_tool.h"
#include "peers/sshd_server.h"
#include "support/test_home.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using test_peers::RunTool;
using test_peers::SshdServer;

namespace {

// The server must be started first, since its port goes into the command. With -b sftp never waits
// for a user, and a failed get or put ends the run with a non-zero status.
test_peers::ToolResult RunSftp(const SshdServer& server, const std::string& batch)
{
    fs::path file = test_support::MakeScratchFolder("sftp") / "batch";
    test_support::WriteFile(file, batch);
    std::vector<std::string> command = {"/usr/bin/sftp", "-b", file.string(), "-P", std::to_string(server.port())};
    for (auto& option : server.clientOptions()) command.push_back(option);
    command.push_back(server.login() + "@" + server.host());
    return RunTool(command);
}

TEST(SshdServer, TestAccountTransfersOverSftpWithTheKeyAndStopsCleanly)
{
    SshdServer server;
    test_support::WriteFile(server.userRoot() / "remote.txt", "remote bytes\n");
    ASSERT_TRUE(server.start());
    EXPECT_THAT(server.hostPublicKey(), ::testing::StartsWith("ssh-ed25519 "));

    fs::path scratch = test_support::MakeScratchFolder("local");
    test_support::WriteFile(scratch / "local.txt", "local bytes\n");
    // The remote names are relative, so they resolve in the folder where the session starts; pwd
    // puts that folder in the output for the check below.
    auto result = RunSftp(server, "pwd\nput " + (scratch / "local.txt").string() + " up.txt\nget remote.txt " +
                                      (scratch / "down.txt").string() + "\n");
    ASSERT_EQ(result.status, 0) << result.output << server.logTail();
    EXPECT_THAT(result.output, HasSubstr("Remote working directory: " + server.userRoot().string()));
    EXPECT_EQ(test_support::ReadFile(scratch / "down.txt"), "remote bytes\n");
    EXPECT_EQ(test_support::ReadFile(server.userRoot() / "up.txt"), "local bytes\n");
    // The right bytes alone do not show who wrote them; the file's owner tells which user the
    // session ran as.
    struct stat info {};
    ASSERT_EQ(::stat((server.userRoot() / "up.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, server.account().uid) << "the upload was not written as the test account";

    test_peers::ExpectStopLeavesNothingRunning(server);
}

TEST(SshdServer, CurrentUserGetsAShell)
{
    // sshd runs a remote command through the login shell, and the test account's is nologin, so
    // cat needs the current user.
    SshdServer server({.currentUser = true});
    test_support::WriteFile(server.userRoot() / "file.txt", "catted\n");
    ASSERT_TRUE(server.start());

    std::vector<std::string> command = {"/usr/bin/ssh", "-p", std::to_string(server.port())};
    for (auto& option : server.clientOptions()) command.push_back(option);
    // ssh joins these words with spaces and the remote shell splits them again, so the path must
    // hold no spaces or shell characters.
    command.insert(command.end(), {server.login() + "@" + server.host(), "cat",
                                   (server.userRoot() / "file.txt").string()});
    auto result = RunTool(command);
    EXPECT_EQ(result.status, 0) << result.output << server.logTail();
    EXPECT_EQ(result.output, "catted\n");
}

// The way the SFTP engine gives ssh a password: an askpass helper.
TEST(SshdServer, PasswordLoginThroughAskpass)
{
    SshdServer server({.passwordLogin = true});
    ASSERT_TRUE(server.start());
    fs::path askpass = test_support::MakeScratchFolder("askpass") / "askpass";
    // ssh reads the password from the helper's standard output; taking it from the environment
    // lets one script serve both cases.
    test_support::WriteFile(askpass, "#!/bin/sh\nprintf '%s\\n' \"$LUDRA_TEST_ASKPASS\"\n");
    fs::permissions(askpass, fs::perms(0700));

    struct Case {
        const char* label;
        std::string password;
        bool admitted;
    };
    const Case cases[] = {
        {"right password", server.account().password, true},
        {"wrong password", server.account().password + "x", false},
    };
    // The client inherits these variables from the test process, so they are set before each run
    // and removed after it, before the check. "force" makes ssh use the helper even without a
    // display.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ::setenv("SSH_ASKPASS", askpass.c_str(), 1);
        ::setenv("SSH_ASKPASS_REQUIRE", "force", 1);
        ::setenv("LUDRA_TEST_ASKPASS", c.password.c_str(), 1);
        // Without the key or batch mode (which forbids asking), so that only
        // the password can let it in; the commands come on standard input.
        std::vector<std::string> command = {"/usr/bin/sftp", "-P", std::to_string(server.port()), "-F", "none",
                                            "-o", "PubkeyAuthentication=no", "-o", "NumberOfPasswordPrompts=1",
                                            "-o", "StrictHostKeyChecking=yes",
                                            "-o", "UserKnownHostsFile=" + server.knownHostsFile().string(),
                                            server.login() + "@" + server.host()};
        // The end of input after pwd closes the session, so an admitted login exits with 0 and a
        // refused one does not.
        auto result = RunTool(command, "pwd\n");
        ::unsetenv("SSH_ASKPASS");
        ::unsetenv("SSH_ASKPASS_REQUIRE");
        ::unsetenv("LUDRA_TEST_ASKPASS");
        EXPECT_EQ(result.status == 0, c.admitted) << result.output << server.logTail();
    }
}

// The child that the SFTP engine can run in place of ssh: INIT, then VERSION 3.
TEST(SftpServer, RunsDirectlyAndAnswersInit)
{
    ASSERT_TRUE(test_peers::SftpServerInstalled());
    fs::path folder = test_support::MakeScratchFolder("sftp-server");
    fs::path client = folder / "client.py";
    // The script sends nine bytes: length 5 (one type byte and a four-byte version), type 1 for
    // INIT, version 3. It reads only the first nine bytes of the answer, because extensions may
    // follow the version. Closing the child's input lets it exit, so wait() returns.
    test_support::WriteFile(client, R"(
import struct, subprocess, sys
child = subprocess.Popen(sys.argv[1:], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
child.stdin.write(struct.pack(">IBI", 5, 1, 3)); child.stdin.flush()
length, kind, version = struct.unpack(">IBI", child.stdout.read(9))
print("type", kind, "version", version)
child.stdin.close(); child.wait()
)");
    std::vector<std::string> command = {"/usr/bin/python3", client.string()};
    for (auto& word : test_peers::SftpServerCommand(folder)) command.push_back(word);
    auto result = RunTool(command);
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("type 2 version 3"));
}

}  // namespace
