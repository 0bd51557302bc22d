/*
 * Keeps two process-wide tables: host addresses, filled by background threads, and login folders.
 * A host missing from the first is marked pending and gets a detached thread; when that thread has
 * its answer it stores it, wakes the blocked waiters and posts the queued callbacks to the main
 * run loop. Numeric addresses bypass the table. The login table has no lock and must stay on one
 * thread, but its search by shared address reads the host table, which takes that table's lock.
 */
#include "engine/documents/mirror_hosts.h"

#include "platform/run_loop.h"
#include "transport/host_lookup.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>

namespace {

// Shared with the lookup threads, which may outlive any caller: never freed.
struct HostTable {
    // Guards the three containers below, whose keys are all in the form Key() gives.
    std::mutex mutex;
    std::condition_variable answered;
    // An entry means the lookup has ended; a failed one leaves an empty set, so it is not
    // repeated.
    std::map<std::string, std::set<uint32_t>> known;
    std::set<std::string> pending;
    std::map<std::string, std::vector<std::function<void()>>> waiting;
};

HostTable& Table()
{
    static HostTable* table = new HostTable;
    return *table;
}

// Lower-cases the name, so that "Example" and "example" share one lookup and one answer.
std::string Key(const std::string& host)
{
    std::string key = host;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return key;
}

// A numeric address answers itself: an IPv4 one with its address, an IPv6
// one with none (two of those are compared as text).
std::optional<std::set<uint32_t>> NumericAddresses(const std::string& host)
{
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return std::set<uint32_t>{ntohl(v4.s_addr)};
    in6_addr v6{};
    std::string bare = host;
    // Accepts the bracketed form too: "[::1]" is tested as "::1".
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
    if (inet_pton(AF_INET6, bare.c_str(), &v6) == 1) return std::set<uint32_t>{};
    return std::nullopt;
}

// Runs on a thread of its own: the resolver may wait for a name server.
void LookUp(std::string key, std::shared_ptr<transport::HostResolver> resolver)
{
    // Runs without the lock, so other hosts can be asked about while this one waits.
    const transport::HostLookupAnswer answer = resolver->LookUpAddresses(key);
    std::set<uint32_t> addresses;
    if (!answer.error) {
        for (const transport::HostAddress& address : answer.addresses)
            if (address.family == AF_INET && address.ipv4 != 0) addresses.insert(address.ipv4);
    }
    std::vector<std::function<void()>> callbacks;
    HostTable& table = Table();
    {
        std::lock_guard lock(table.mutex);
        // Answer, pending mark and callbacks change under one lock, so no caller can find the key
        // neither known nor pending, or add a callback that nobody would run.
        table.known[key] = std::move(addresses);
        table.pending.erase(key);
        if (auto found = table.waiting.find(key); found != table.waiting.end()) {
            callbacks = std::move(found->second);
            table.waiting.erase(found);
        }
    }
    table.answered.notify_all();
    // Posted after the lock is released; the callbacks run on the main loop and may use this table
    // again.
    for (auto& callback : callbacks) platform::RunLoop::Main().post(std::move(callback));
}

// Starts a lookup of the key unless it is known or running; with the table
// locked.
void StartLocked(HostTable& table, const std::string& key)
{
    if (table.known.count(key) != 0 || table.pending.count(key) != 0) return;
    table.pending.insert(key);
    // The new thread cannot store its answer until the caller releases the lock, so a caller that
    // goes on to wait does not miss it.
    std::thread(LookUp, key, transport::InstalledHostResolver()).detach();
}

}  // namespace

std::optional<std::set<uint32_t>> KnownHostAddresses(const std::string& host)
{
    if (auto numeric = NumericAddresses(host)) return numeric;
    HostTable& table = Table();
    std::lock_guard lock(table.mutex);
    const auto found = table.known.find(Key(host));
    if (found == table.known.end()) return std::nullopt;
    return found->second;
}

void LookUpHostsWithin(const std::vector<std::string>& hosts, std::chrono::milliseconds limit)
{
    // Empty and numeric hosts need no lookup; if nothing else is left, the function returns
    // without waiting.
    std::vector<std::string> keys;
    for (const std::string& host : hosts)
        if (!host.empty() && !NumericAddresses(host)) keys.push_back(Key(host));
    if (keys.empty()) return;
    HostTable& table = Table();
    std::unique_lock lock(table.mutex);
    for (const std::string& key : keys) StartLocked(table, key);
    // Waiting releases the lock, which the lookup threads need. The test reads the table each
    // time, so a wake-up for some other host just continues the wait.
    table.answered.wait_for(lock, limit, [&] {
        return std::all_of(keys.begin(), keys.end(), [&](const std::string& key) { return table.known.count(key) != 0; });
    });
}

// The callback is queued once for each host still unknown, so two unknown names make it run twice.
// If every host is known or numeric it does not run, and the caller must read the table itself.
void StartHostLookups(const std::vector<std::string>& hosts, std::function<void()> answered)
{
    HostTable& table = Table();
    std::lock_guard lock(table.mutex);
    for (const std::string& host : hosts) {
        if (host.empty() || NumericAddresses(host)) continue;
        const std::string key = Key(host);
        if (table.known.count(key) != 0) continue;
        // A lookup already running tells this caller too: a mirror's step
        // waits for the answer that a window's lookup will bring.
        if (answered) table.waiting[key].push_back(answered);
        StartLocked(table, key);
    }
}

void ForgetHostAddresses()
{
    HostTable& table = Table();
    std::lock_guard lock(table.mutex);
    table.known.clear();
}

namespace {

struct LoginKey {
    std::string host;  // as Key() gives it
    uint16_t port;
    std::string user;
    bool operator<(const LoginKey& other) const
    {
        return std::tie(host, port, user) < std::tie(other.host, other.port, other.user);
    }
};

std::map<LoginKey, std::string>& LoginFolders()
{
    static auto* folders = new std::map<LoginKey, std::string>;
    return *folders;
}

// False also when either host is not looked up yet. Two IPv6 addresses have empty sets and so
// share nothing.
bool ShareAnAddress(const std::string& a, const std::string& b)
{
    const std::optional<std::set<uint32_t>> first = KnownHostAddresses(a);
    const std::optional<std::set<uint32_t>> second = KnownHostAddresses(b);
    if (!first || !second) return false;
    return std::any_of(first->begin(), first->end(), [&](uint32_t address) { return second->count(address) != 0; });
}

}  // namespace

void NoteLoginFolder(const std::string& host, uint16_t port, const std::string& user, const std::string& folder)
{
    if (host.empty() || folder.empty()) return;
    // A later login replaces the earlier folder.
    LoginFolders()[LoginKey{Key(host), port, user}] = folder;
}

std::optional<std::string> KnownLoginFolder(const std::string& host, uint16_t port, const std::string& user)
{
    const std::map<LoginKey, std::string>& folders = LoginFolders();
    if (const auto found = folders.find(LoginKey{Key(host), port, user}); found != folders.end()) return found->second;
    for (const auto& [key, folder] : folders)
        if (key.port == port && key.user == user && ShareAnAddress(key.host, host)) return folder;
    return std::nullopt;
}
