#include "peers/process_tree.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace test_peers {

namespace {

struct ProcessStatus {
    char state = '?';
    pid_t parent = 0;
};

// The state and parent of a process from /proc/<pid>/stat, whose second field
// (the command name in parentheses) may itself hold spaces and parentheses.
std::optional<ProcessStatus> ReadStatus(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    std::size_t close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream rest(line.substr(close + 1));
    ProcessStatus status;
    if (!(rest >> status.state >> status.parent)) return std::nullopt;
    return status;
}

bool HasExited(char state)
{
    return state == 'Z' || state == 'X' || state == 'x';
}

std::optional<pid_t> ParsePid(const std::string& text)
{
    pid_t pid = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    if (error != std::errc() || end != text.data() + text.size() || pid <= 0) return std::nullopt;
    return pid;
}

// Socket inodes of TCP sockets in the LISTEN state on the port, from one of
// the kernel's tables (/proc/net/tcp or tcp6). Each row reads
// "sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode ...",
// the local address as hex "ADDRESS:PORT".
void CollectListeningInodes(const char* table, std::uint16_t port, std::set<std::string>& inodes)
{
    constexpr const char* kListenState = "0A";
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // column titles
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        if (!(row >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode)) {
            continue;
        }
        std::size_t colon = local.rfind(':');
        if (colon == std::string::npos || state != kListenState) continue;
        unsigned value = 0;
        const char* first = local.data() + colon + 1;
        const char* last = local.data() + local.size();
        auto [end, error] = std::from_chars(first, last, value, 16);
        if (error == std::errc() && end == last && value == port) inodes.insert(inode);
    }
}

bool HoldsSocket(pid_t pid, const std::set<std::string>& inodes)
{
    std::error_code error;
    fs::directory_iterator descriptors("/proc/" + std::to_string(pid) + "/fd", error);
    if (error) return false;
    for (const auto& entry : descriptors) {
        std::string target = fs::read_symlink(entry.path(), error).string();
        if (error) continue;
        // Socket descriptors read "socket:[<inode>]".
        constexpr std::string_view kPrefix = "socket:[";
        if (target.size() > kPrefix.size() + 1 && target.compare(0, kPrefix.size(), kPrefix) == 0 &&
            target.back() == ']' &&
            inodes.count(target.substr(kPrefix.size(), target.size() - kPrefix.size() - 1)) != 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool IsAlive(pid_t pid)
{
    auto status = ReadStatus(pid);
    return status && !HasExited(status->state);
}

std::vector<pid_t> ProcessTree(pid_t root)
{
    std::vector<pid_t> tree;
    if (!IsAlive(root)) return tree;
    std::multimap<pid_t, pid_t> childrenOf;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        auto pid = ParsePid(entry.path().filename().string());
        if (!pid) continue;
        auto status = ReadStatus(*pid);
        if (status && !HasExited(status->state)) childrenOf.emplace(status->parent, *pid);
    }
    tree.push_back(root);
    for (std::size_t next = 0; next < tree.size(); ++next) {
        auto [first, last] = childrenOf.equal_range(tree[next]);
        for (auto it = first; it != last; ++it) {
            // A parent link can only form a cycle through a pid reused while
            // we read the table; never follow one twice.
            if (std::find(tree.begin(), tree.end(), it->second) == tree.end()) tree.push_back(it->second);
        }
    }
    return tree;
}

bool AnyListensOn(const std::vector<pid_t>& processes, std::uint16_t port)
{
    std::set<std::string> inodes;
    CollectListeningInodes("/proc/net/tcp", port, inodes);
    CollectListeningInodes("/proc/net/tcp6", port, inodes);
    if (inodes.empty()) return false;
    return std::any_of(processes.begin(), processes.end(),
                       [&](pid_t pid) { return HoldsSocket(pid, inodes); });
}

}  // namespace test_peers
