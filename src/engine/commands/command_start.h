// Starting a command on its window. run_command shows the window, keeps the
// command's continuations and arguments and then starts the command now,
// first changes to the command's folder, or first connects; do_command_now
// runs once the window is connected and in that folder, sets the command's
// failure description and enters its first state.
#pragma once

#include "model/coded_ffname_list.h"
#include "model/remote_item_spec.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct TransferWindow;
namespace Utilities {
class ApplicationRef;
}

// Every error is returned, never thrown; -50 for what cannot start.
int32_t run_command(int32_t command, TransferWindow* tw, const CodedFFnameList* names,
                    const std::vector<std::filesystem::path>* files, uint64_t flags,
                    std::shared_ptr<const Utilities::ApplicationRef> application, bool from_event,
                    std::function<void(TransferWindow*)> success, std::function<void(TransferWindow*)> failure,
                    const RemoteItemSpecPtr& spec);

// A non-zero result also returns the window to idle.
int32_t do_command_now(TransferWindow* tw);

void set_command_failure_description(TransferWindow* tw, const std::string& text);
// Both descriptions := "The action could not be completed".
void reset_command_failure_description(TransferWindow* tw);
