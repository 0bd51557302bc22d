#include "app/ssh_prompt_helper.h"

#include "core/exception_logging.h"
#include "transport/askpass_children.h"
#include "transport/socket_functions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Clients that have not finished their prompt yet; more are turned away.
constexpr size_t kMaxPendingClients = 16;

// Answers on the prompt's own connection, once; dropping it unanswered
// closes the connection, which the helper reads as a cancel.
class ConnectionReplyPort final : public SSHReplyPort {
public:
    // While the port is open the ssh child sshPid waits for the user.
    ConnectionReplyPort(int fd, pid_t sshPid) : mFd(fd), mSSHPid(sshPid) { transport::AskpassPromptOpened(sshPid); }
    ~ConnectionReplyPort() override { Close(); }

    void Send(const std::string& answer) override
    {
        if (mFd < 0)
            return;
        std::string field;
        SSHPromptWriteString(field, answer);
        // The helper waits with an empty socket buffer, so a short answer
        // goes in one write; a helper that is gone just gets nothing.
        transport::SendAllBytes(mFd, field.data(), field.size());
        // The answer may be a password: leave no copy behind.
        explicit_bzero(field.data(), field.size());
        Close();
    }

private:
    void Close()
    {
        if (mFd >= 0) {
            ::close(mFd);
            transport::AskpassPromptClosed(mSSHPid);
        }
        mFd = -1;
    }

    int mFd;
    pid_t mSSHPid;
};

}  // namespace

SSHPromptHelper::SSHPromptHelper()
{
    try {
        mPath = SSHPromptSocketPath(int32_t(getpid()));
    } catch (...) {
        // The runtime folder is not private: nothing is put there.
        LogCurrentException();
        return;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (mPath.native().size() >= sizeof address.sun_path) {
        fprintf(stderr, "The ssh prompt port's path is too long: %s\n", mPath.c_str());
        return;
    }
    std::memcpy(address.sun_path, mPath.c_str(), mPath.native().size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    // The name holds our process id: a socket left under it is from an
    // earlier process of ours that had the same id.
    ::unlink(mPath.c_str());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(mPath.c_str(), 0600) != 0 || ::listen(fd, 16) != 0) {
        fprintf(stderr, "The ssh prompt port could not be opened: %s\n", strerror(errno));
        ::close(fd);
        return;
    }
    try {
        mWatch = platform::RunLoop::Main().addWatch(fd, platform::RunLoop::Readable,
                                                    [this](uint32_t) { AcceptClients(); });
    } catch (...) {
        LogCurrentException();
        ::close(fd);
        ::unlink(mPath.c_str());
        return;
    }
    mListener = fd;
}

SSHPromptHelper::~SSHPromptHelper()
{
    while (!mClients.empty())
        CloseClient(mClients.begin()->first);
    if (mListener >= 0) {
        platform::RunLoop::Main().removeWatch(mWatch);
        ::close(mListener);
        ::unlink(mPath.c_str());
    }
}

void SSHPromptHelper::RegisterSSHPromptHandler(Handler handler)
{
    mHandler = std::move(handler);
}

void SSHPromptHelper::AcceptClients()
{
    for (;;) {
        const int fd = ::accept4(mListener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        ucred credentials{};
        socklen_t size = sizeof credentials;
        if (mClients.size() >= kMaxPendingClients ||
            ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || credentials.uid != getuid()) {
            ::close(fd);
            continue;
        }
        Client& client = mClients[fd];
        client.peer = credentials.pid;
        try {
            client.watch = platform::RunLoop::Main().addWatch(fd, platform::RunLoop::Readable,
                                                              [this, fd](uint32_t) { ReadClient(fd); });
        } catch (...) {
            LogCurrentException();
            mClients.erase(fd);
            ::close(fd);
        }
    }
}

void SSHPromptHelper::ReadClient(int fd)
{
    Client& client = mClients.at(fd);
    char buffer[4096];
    const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (count <= 0) {
        CloseClient(fd);
        return;
    }
    client.bytes.append(buffer, size_t(count));
    SSHPromptMessage message;
    const FieldsResult read = DecodeSSHPromptMessage(client.bytes, message);
    if (read == FieldsResult::NeedMore)
        return;
    const pid_t peer = client.peer;
    platform::RunLoop::Main().removeWatch(client.watch);
    explicit_bzero(client.bytes.data(), client.bytes.size());
    mClients.erase(fd);
    if (read == FieldsResult::Invalid || !transport::AskpassChildMatches(message.sshPid, message.token) ||
        !transport::DescendsFrom(peer, message.sshPid)) {
        fprintf(stderr, "An ssh prompt from process %d was refused\n", int(peer));
        ::close(fd);
        return;
    }
    Deliver(fd, message);
}

void SSHPromptHelper::CloseClient(int fd)
{
    platform::RunLoop::Main().removeWatch(mClients.at(fd).watch);
    mClients.erase(fd);
    ::close(fd);
}

void SSHPromptHelper::Deliver(int fd, const SSHPromptMessage& message)
{
    MessageSender sender{message.senderNumber, message.replyPortName, std::make_shared<ConnectionReplyPort>(fd, message.sshPid)};
    if (!mHandler) {
        sender.replyPort->Send("");
        return;
    }
    try {
        mHandler(sender, message.prompt, message.sshPid);
    } catch (...) {
        LogCurrentException();
    }
}
