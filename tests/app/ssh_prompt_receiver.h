// The SSH prompts of a test program's engine, answered by the build tree's
// askpass helper: this program is in <build>/tests/app, the helper in
// <build>/bin.
#pragma once

#include "app/ssh_prompt_helper.h"
#include "engine/connect/ssh_prompts.h"
#include "platform/bundle.h"

#include <cstdlib>
#include <memory>

namespace e2e {

// The receiver, listening and handing each prompt to the engine; null when
// it could not listen.
inline std::unique_ptr<SSHPromptHelper> StartSSHPromptReceiver()
{
    const auto helpers = platform::ExecutablePath().parent_path().parent_path().parent_path() / "bin";
    setenv("LUDRA_HELPER_DIR", helpers.c_str(), 1);
    auto receiver = std::make_unique<SSHPromptHelper>();
    if (!receiver->HasPort()) return nullptr;
    receiver->RegisterSSHPromptHandler(handle_ssh_prompt);
    InstallChildDiedSignalHandler();
    return receiver;
}

}  // namespace e2e
