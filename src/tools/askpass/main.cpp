// The askpass helper: ssh runs it with its question as the one argument and
// reads the answer from its standard output. The question goes to the
// prompt port of the application named by LUDRA_PID, with the token that
// the application put into this ssh's environment; the answer comes back on
// the same connection. An empty answer, or none, is a cancel: the helper
// then prints nothing and exits with 1 (2 when it cannot reach the
// application at all).
#include "model/ssh_prompt_message.h"
#include "transport/askpass_children.h"
#include "transport/socket_functions.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr size_t kMaxAnswer = 64 * 1024;

int Connect(int32_t applicationPid)
{
    std::string path;
    try {
        path = SSHPromptSocketPath(applicationPid).string();
    } catch (const std::exception& failure) {
        fprintf(stderr, "SSH Helper: %s\n", failure.what());
        return -1;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        fprintf(stderr, "SSH Helper: cannot reach the application: %s\n", strerror(errno));
        ::close(fd);
        return -1;
    }
    return fd;
}

// The one answer field; empty when the connection ends without one.
std::string ReceiveAnswer(int fd)
{
    std::string bytes;
    std::vector<std::string> fields;
    char buffer[4096];
    for (;;) {
        if (ReadSizedFields(bytes, 1, kMaxAnswer, fields) != FieldsResult::NeedMore)
            break;
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        bytes.append(buffer, size_t(count));
    }
    explicit_bzero(bytes.data(), bytes.size());
    explicit_bzero(buffer, sizeof buffer);
    return fields.empty() ? std::string() : fields[0];
}

}  // namespace

int main(int argc, char** argv)
{
    const char* pidText = getenv("LUDRA_PID");
    const char* token = getenv(transport::kAskpassTokenVariable);
    int32_t applicationPid = 0;
    if (!pidText || !token || !ReadPromptNumber(pidText, applicationPid)) {
        fprintf(stderr, "SSH Helper: not started by Ludra's ssh\n");
        return 2;
    }
    const int fd = Connect(applicationPid);
    if (fd < 0)
        return 2;
    SSHPromptMessage message;
    message.senderNumber = int32_t(getpid());
    message.replyPortName = SSHPromptPortName(message.senderNumber);
    message.prompt = argc > 1 ? argv[1] : "";
    message.sshPid = int32_t(getppid());
    message.token = token;
    const std::string bytes = EncodeSSHPromptMessage(message);
    if (!transport::SendAllBytes(fd, bytes.data(), bytes.size())) {
        ::close(fd);
        return 2;
    }
    std::string answer = ReceiveAnswer(fd);
    ::close(fd);
    if (answer.empty())
        return 1;
    answer += '\n';
    const bool written = fwrite(answer.data(), 1, answer.size(), stdout) == answer.size() && fflush(stdout) == 0;
    explicit_bzero(answer.data(), answer.size());
    return written ? 0 : 1;
}
