// The SSH prompts of a test program's engine, answered by the build tree's
// askpass helper: by default this program is in <build>/tests/app, the
// helper in <build>/bin.
#pragma once

#include "app/ssh_prompt_helper.h"
#include "engine/connect/sftp_engines.h"
#include "engine/connect/ssh_prompts.h"
#include "platform/bundle.h"
#include "transport/child_exit.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace e2e {

// The receiver, listening and handing each prompt to the engine, with the
// askpass helper of the folder `helpers`; null when it could not listen.
inline std::unique_ptr<SSHPromptHelper> StartSSHPromptReceiver(
    const std::filesystem::path& helpers = platform::ExecutablePath().parent_path().parent_path().parent_path() /
                                           "bin")
{
    setenv("LUDRA_HELPER_DIR", helpers.c_str(), 1);
    auto receiver = std::make_unique<SSHPromptHelper>();
    if (!receiver->HasPort()) return nullptr;
    receiver->RegisterSSHPromptHandler(handle_ssh_prompt);
    InstallChildDiedSignalHandler();
    return receiver;
}

// Stops the receiver, and forgets the ssh options and the child handler
// the test set for the engines.
inline void StopSSHPromptReceiver(std::unique_ptr<SSHPromptHelper>& receiver)
{
    transport::SetChildExitHandler({});
    SetSSHOptionsForNewEngines({});
    receiver.reset();
}

}  // namespace e2e
