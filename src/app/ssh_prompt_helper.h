// The receiving end of the askpass helper's prompts: a Unix-domain socket in
// the private runtime folder, named after this process, watched on the main
// run loop. A client is heard only when it runs as this user, descends from
// one of our registered ssh children and carries that child's token; any
// other client is closed without an answer. Each accepted prompt goes to
// the registered handler with a sender whose reply port answers on the same
// connection. No prompt or answer is logged.
#pragma once

#include "model/ssh_prompt_message.h"
#include "platform/run_loop.h"

#include <filesystem>
#include <functional>
#include <map>
#include <sys/types.h>

class SSHPromptHelper {
public:
    using Handler = std::function<void(const MessageSender& sender, const std::string& prompt, int32_t sshPid)>;

    // Opens the port SSHPromptSocketPath(getpid()); when it cannot be made
    // the receiver has no port and no prompt reaches the program.
    SSHPromptHelper();
    ~SSHPromptHelper();
    SSHPromptHelper(const SSHPromptHelper&) = delete;
    SSHPromptHelper& operator=(const SSHPromptHelper&) = delete;

    // A second registration replaces the first. Without a handler every
    // prompt gets the empty answer at once, so ssh does not wait.
    void RegisterSSHPromptHandler(Handler handler);

    bool HasPort() const { return mListener >= 0; }
    const std::filesystem::path& SocketPath() const { return mPath; }

private:
    struct Client {
        platform::RunLoop::WatchId watch = 0;
        pid_t peer = -1;
        std::string bytes;
    };

    void AcceptClients();
    void ReadClient(int fd);
    void CloseClient(int fd);
    void Deliver(int fd, const SSHPromptMessage& message);

    std::filesystem::path mPath;
    int mListener = -1;
    platform::RunLoop::WatchId mWatch = 0;
    std::map<int, Client> mClients;
    Handler mHandler;
};
