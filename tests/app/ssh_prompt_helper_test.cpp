// The askpass helper and the prompt receiver together: a shell started as
// our registered child plays ssh and runs the helper with a question.
#include "app/ssh_prompt_helper.h"
#include "engine/connect/ssh_prompt_kinds.h"
#include "peers/sshd_server.h"
#include "platform/bundle.h"
#include "protocol/sftp/ssh_command.h"
#include "transport/askpass_children.h"
#include "transport/task.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Runs the askpass helper and the receiver against each other across real processes. The test
// process holds the receiver and turns the main run loop, a launched shell or a real ssh is the
// child, and the helper runs beneath that child. A question goes from the helper to the receiver's
// handler, and the answer comes back as the helper's standard output. An answer depends on the
// child's pid being registered under the same token that the helper finds in its environment, so
// each test launches, registers, waits on the run loop and then forgets the pid.
extern char** environ;

namespace {

using namespace std::chrono_literals;

// The build tree's helper: this program is in <build>/tests/app.
std::string HelperPath()
{
    // The three steps up drop the program's name, then app, then tests, which leaves <build>.
    return (platform::ExecutablePath().parent_path().parent_path().parent_path() / "bin" / "SSH Helper").string();
}

// A child that runs the helper as ssh would and prints its exit status.
class FakeSSH {
public:
    FakeSSH(const std::string& prompt, const std::string& token, bool registered = true)
        : mPrompt(prompt), mHelper(HelperPath())
    {
        for (char** variable = environ; *variable; ++variable)
            mEnvironment.emplace_back(*variable);
        mEnvironment.push_back("LUDRA_PID=" + std::to_string(getpid()));
        mEnvironment.push_back(std::string(transport::kAskpassTokenVariable) + "=" + token);
        // Pointers are taken only once mEnvironment is complete: a later push_back could move the
        // strings and leave earlier pointers dangling.
        std::vector<const char*> environment;
        for (const auto& entry : mEnvironment)
            environment.push_back(entry.c_str());
        environment.push_back(nullptr);
        // After -c and the script, sh takes the next arguments as $0 and $1, so the space in the
        // helper's path and the apostrophe in a prompt need no escaping. The echo that follows
        // keeps the shell alive as the helper's parent and reports its status.
        const char* arguments[] = {"sh", "-c", "\"$0\" \"$1\"; echo \"exit $?\"", mHelper.c_str(), mPrompt.c_str(),
                                   nullptr};
        mTask.SetPath("/bin/sh");
        mTask.SetArguments(arguments);
        mTask.SetEnvironment(environment.data());
        mTask.SetCallbackContext(this);
        // A lambda without captures, so the object comes back through the context pointer. Output
        // may arrive in pieces and is joined here.
        mTask.SetOutputCallback([](CTask*, const uint8_t* bytes, int32_t count, void* context) {
            static_cast<FakeSSH*>(context)->mOutput.append(reinterpret_cast<const char*>(bytes), size_t(count));
        });
        EXPECT_FALSE(mTask.Launch());
        // The pid exists only after Launch. The registered token is fixed whatever `token` was
        // passed, so a child given another one carries a mismatch.
        if (registered)
            transport::RegisterAskpassChild(mTask.GetPID(), "right-token");
    }
    // The system may give the pid to another process later, so the registration must not outlive
    // the child.
    ~FakeSSH() { transport::ForgetAskpassChild(mTask.GetPID()); }

    // What the helper printed, then "exit N".
    std::string Output()
    {
        // The status line comes last and so marks the end, which means an answer must not itself
        // contain "exit ". After 10 s whatever has arrived is returned and the caller's comparison
        // fails on it.
        platform::RunLoop::Main().runUntil([this] { return mOutput.find("exit ") != std::string::npos; }, 10s);
        return mOutput;
    }
    pid_t Pid() const { return mTask.GetPID(); }

private:
    std::string mPrompt;
    std::string mHelper;
    std::vector<std::string> mEnvironment;
    CTask mTask;
    std::string mOutput;
};

struct Prompt {
    std::string text;
    int32_t sshPid = 0;
};

class SSHPromptHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(receiver.HasPort());
        // `answer` is read when a prompt arrives, so a test can change it between one child and
        // the next.
        receiver.RegisterSSHPromptHandler([this](const MessageSender& sender, const std::string& text, int32_t pid) {
            prompts.push_back({text, pid});
            sender.replyPort->Send(answer);
        });
    }

    SSHPromptHelper receiver;
    std::vector<Prompt> prompts;
    std::string answer = "s3cret pass";
};

TEST_F(SSHPromptHelperTest, HelperGetsTheAnswerToItsQuestion)
{
    FakeSSH ssh("user@127.0.0.1's password: ", "right-token");
    EXPECT_EQ(ssh.Output(), "s3cret pass\nexit 0\n");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, "user@127.0.0.1's password: ");
    // The pid handed to the handler is that of the registered child, not of the helper process
    // that asked.
    EXPECT_EQ(prompts[0].sshPid, ssh.Pid());

    // An empty answer is a cancel: nothing printed, a failing exit.
    answer = "";
    FakeSSH cancelled("Enter passphrase for key 'k': ", "right-token");
    EXPECT_EQ(cancelled.Output(), "exit 1\n");
}

TEST_F(SSHPromptHelperTest, ClientsThatAreNotOurHelperGetNothing)
{
    // Each child here lacks one condition: the first is registered but carries another token, the
    // second has the right token but no registration.
    FakeSSH wrongToken("Password: ", "wrong-token");
    EXPECT_EQ(wrongToken.Output(), "exit 1\n");
    FakeSSH unregistered("Password: ", "right-token", /*registered=*/false);
    EXPECT_EQ(unregistered.Output(), "exit 1\n");

    // The right token and a registered, running ssh, but from a process
    // that does not descend from it: this test program itself.
    CTask ssh;
    const char* arguments[] = {"sleep", "10", nullptr};
    ssh.SetPath("/bin/sleep");
    ssh.SetArguments(arguments);
    ASSERT_FALSE(ssh.Launch());
    transport::RegisterAskpassChild(ssh.GetPID(), "right-token");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, receiver.SocketPath().c_str());
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Pid and token both match the registration, so only the sender's place in the process tree is
    // left to refuse.
    const std::string message = EncodeSSHPromptMessage({1, "r", "Password: ", ssh.GetPID(), "right-token"});
    // With MSG_NOSIGNAL a connection already closed by the receiver gives an error here instead of
    // a SIGPIPE that would end the test program.
    ASSERT_EQ(::send(fd, message.data(), message.size(), MSG_NOSIGNAL), ssize_t(message.size()));
    char byte = 0;
    ssize_t got = -1;
    platform::RunLoop::Main().runUntil(
        [&] {
            // Gives -1 while nothing has come, 0 once the receiver has closed, and 1 if a byte was
            // sent. It must not block, since the run loop has to keep turning.
            got = ::recv(fd, &byte, 1, MSG_DONTWAIT);
            return got >= 0;
        },
        10s);
    EXPECT_EQ(got, 0);  // closed without an answer
    ::close(fd);
    transport::ForgetAskpassChild(ssh.GetPID());
    ssh.Terminate();
    EXPECT_TRUE(prompts.empty());
}

TEST(SSHPromptHelper, WithoutHandlerAnswersEmptyAtOnce)
{
    // Built without the fixture, so no handler is set. Token and registration are right, which
    // leaves the missing handler as the cause of the empty answer.
    SSHPromptHelper receiver;
    FakeSSH ssh("Password: ", "right-token");
    EXPECT_EQ(ssh.Output(), "exit 1\n");
}

// Real ssh against sshd on loopback: its password question comes through
// the helper, and the answer logs it in (the SFTP server then answers INIT).
TEST_F(SSHPromptHelperTest, SSHLogsInWithThePasswordGivenThroughTheHelper)
{
    test_peers::SshdServer server({.passwordLogin = true});
    ASSERT_TRUE(server.start());
    answer = server.account().password;

    const std::string token = transport::NewAskpassToken();
    auto arguments = sftp::SSHArguments(server.login(), server.host(), server.port(), nullptr);
    // Without config files or keys, ssh has to ask for the password. The known host key avoids a
    // second question, and one permitted try matches the single prompt expected below.
    const std::vector<std::string> options = {
        "-F", "none", "-o", "PubkeyAuthentication=no", "-o", "NumberOfPasswordPrompts=1",
        "-o", "StrictHostKeyChecking=yes", "-o", "UserKnownHostsFile=" + server.knownHostsFile().string()};
    // Placed right after the program's name: ssh keeps the first value it meets for an option, so
    // these win over later ones.
    arguments.insert(arguments.begin() + 1, options.begin(), options.end());
    const auto environment = sftp::SSHEnvironment(HelperPath(), token, nullptr);
    // The array borrows from `texts`, whose strings must outlive its use.
    auto pointers = [](const std::vector<std::string>& texts) {
        std::vector<const char*> out;
        for (const auto& text : texts)
            out.push_back(text.c_str());
        out.push_back(nullptr);
        return out;
    };
    CTask ssh;
    std::string output;
    ssh.SetPath(arguments[0].c_str());
    ssh.SetArguments(pointers(arguments).data());
    ssh.SetEnvironment(pointers(environment).data());
    ssh.SetCallbackContext(&output);
    ssh.SetOutputCallback([](CTask*, const uint8_t* bytes, int32_t count, void* context) {
        static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes), size_t(count));
    });
    ASSERT_FALSE(ssh.Launch());
    transport::RegisterAskpassChild(ssh.GetPID(), token);

    const uint8_t init[] = {0, 0, 0, 5, 1, 0, 0, 0, 3};
    platform::RunLoop::Main().runUntil([&] { return ssh.CanWrite(); }, 10s);
    ASSERT_FALSE(ssh.WriteAll(init, sizeof init));
    // Nine bytes hold a whole version reply: four of length, one of type, four of version. The
    // type is therefore output[4]. If ssh exits early, say on a refused login, the wait ends at
    // once.
    platform::RunLoop::Main().runUntil([&] { return output.size() >= 9 || !ssh.IsRunning(); }, 20s);
    transport::ForgetAskpassChild(ssh.GetPID());
    ASSERT_GE(output.size(), 9u) << server.logTail();
    EXPECT_EQ(output[4], 2);  // VERSION
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(SSHPromptKindOf(prompts[0].text), SSHPromptKind::Password) << prompts[0].text;
    EXPECT_EQ(prompts[0].sshPid, ssh.GetPID());
    ssh.Terminate();
}

}  // namespace
