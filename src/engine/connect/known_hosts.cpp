// Removing a host's key from a known-hosts file with ssh-keygen. Nothing
// waits for it: the completion runs from the child's end callback.
#include "engine/connect/ssh_prompts.h"

#include "core/exception_logging.h"
#include "platform/run_loop.h"
#include "transport/task.h"

#include <memory>
#include <set>
#include <vector>

namespace {

constexpr const char* kSSHKeygenPath = "/usr/bin/ssh-keygen";

struct KeyRemoval {
    CTask task;
    std::function<void()> completion;
};

// The removals under way; each is released after its end.
std::set<KeyRemoval*>& Removals()
{
    static auto* removals = new std::set<KeyRemoval*>;  // lives for the whole run
    return *removals;
}

void Finish(KeyRemoval* removal)
{
    if (Removals().erase(removal) == 0) return;
    std::function<void()> completion = std::move(removal->completion);
    // Released after the callback that reports the end has returned.
    platform::RunLoop::Main().post([removal] { delete removal; });
    if (!completion) return;
    try {
        completion();
    } catch (...) {
        LogCurrentException();
    }
}

}  // namespace

void remove_known_host(const std::string& host, const std::string& knownHostsFile, std::function<void()> completion)
{
    auto* removal = new KeyRemoval;
    removal->completion = std::move(completion);
    Removals().insert(removal);
    std::vector<std::string> arguments = {kSSHKeygenPath};
    if (!knownHostsFile.empty()) arguments.insert(arguments.end(), {"-f", knownHostsFile});
    arguments.insert(arguments.end(), {"-R", host});
    std::vector<const char*> pointers;
    for (const auto& argument : arguments) pointers.push_back(argument.c_str());
    pointers.push_back(nullptr);
    removal->task.SetPath(kSSHKeygenPath);
    removal->task.SetArguments(pointers.data());
    removal->task.SetCallbackContext(removal);
    removal->task.SetEndCallback([](CTask*, void* context) { Finish(static_cast<KeyRemoval*>(context)); });
    removal->task.SetStreamErrorCallback(
        [](CTask*, DomainError, void* context) { Finish(static_cast<KeyRemoval*>(context)); });
    if (removal->task.Launch()) {
        // Not started: the reconnection meets the same warning, and the
        // user is asked again, rather than the window waiting for nothing.
        platform::RunLoop::Main().post([removal] { Finish(removal); });
    }
}
