#include "transport/askpass_children.h"

#include "platform/ticks.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/random.h>
#include <system_error>
#include <unistd.h>

namespace transport {
namespace {

struct AskpassChild {
    std::string token;
    int openPrompts = 0;
    uint32_t lastClosed = 0;
};

std::map<pid_t, AskpassChild>& Children()
{
    static std::map<pid_t, AskpassChild> children;
    return children;
}

bool SameBytes(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

}  // namespace

std::string NewAskpassToken()
{
    unsigned char bytes[32];
    size_t filled = 0;
    while (filled < sizeof bytes) {
        const ssize_t got = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "getrandom for an askpass token");
        }
        filled += size_t(got);
    }
    static const char kHex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char byte : bytes) {
        token += kHex[byte >> 4];
        token += kHex[byte & 0xf];
    }
    return token;
}

void RegisterAskpassChild(pid_t pid, const std::string& token)
{
    Children()[pid] = AskpassChild{token};
}

void ForgetAskpassChild(pid_t pid)
{
    Children().erase(pid);
}

bool AskpassChildMatches(pid_t pid, const std::string& token)
{
    const auto found = Children().find(pid);
    // A pid of ours that exited may have been reused by someone else's
    // process: it must still be our own child.
    return found != Children().end() && ParentOfProcess(pid) == getpid() && SameBytes(found->second.token, token);
}

void AskpassPromptOpened(pid_t pid)
{
    if (const auto found = Children().find(pid); found != Children().end())
        ++found->second.openPrompts;
}

void AskpassPromptClosed(pid_t pid)
{
    if (const auto found = Children().find(pid); found != Children().end() && found->second.openPrompts > 0) {
        --found->second.openPrompts;
        // 0 stands for "never": a close at tick 0 counts as tick 1.
        found->second.lastClosed = std::max<uint32_t>(platform::TickCount(), 1);
    }
}

bool AskpassPromptOpen(pid_t pid)
{
    const auto found = Children().find(pid);
    return found != Children().end() && found->second.openPrompts > 0;
}

uint32_t AskpassPromptClosedAt(pid_t pid)
{
    const auto found = Children().find(pid);
    return found != Children().end() ? found->second.lastClosed : 0;
}

pid_t ParentOfProcess(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return -1;
    // "pid (name) state ppid ...": the name may hold spaces and parentheses,
    // so the fields are counted from its last ')'.
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    long parent = -1;
    if (!(rest >> state >> parent))
        return -1;
    return pid_t(parent);
}

bool DescendsFrom(pid_t pid, pid_t ancestor)
{
    // Bounded: a chain longer than this is not ssh and its helper.
    for (int depth = 0; depth < 64 && pid > 1; ++depth) {
        pid = ParentOfProcess(pid);
        if (pid == ancestor)
            return true;
    }
    return false;
}

}  // namespace transport
