// The one entry of every command: works out the address the command
// concerns, chooses the window that carries it out (the given one, another
// window on the same server, or a new one) and starts it there or puts it
// into that window's queue.
#pragma once

#include "core/domain_error.h"
#include "model/coded_ffname_list.h"
#include "model/item_access_spec.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

struct TransferWindow;
namespace Utilities {
class ApplicationRef;
}

struct CommandRequest {
    int32_t command = 0;
    TransferWindow* window = nullptr;  // the window the request came from
    ItemAccessSpecConstOptionalPtr item;
    const CodedFFnameList* names = nullptr;
    const std::vector<std::filesystem::path>* files = nullptr;
    uint64_t flags = 0;
    std::shared_ptr<const Utilities::ApplicationRef> application;
    bool from_event = false;  // an Apple event waits for the command's end
    TransferWindow** chosen_window = nullptr;
    bool new_window = false;
    bool queue = false;
    std::function<void(TransferWindow*)> before_run;
    std::function<void(TransferWindow*)> success;
    std::function<void(TransferWindow*)> failure;
};

// A command whose kept security (a name entry's legacy pair) cannot be had for
// its address: it is refused rather than run with less protection.
inline constexpr DomainError kDomainErrorSecurityNotKept{kErrorDomainMacOS, -21026};

// 0, or the status that stopped the dispatch or the start; never throws.
int32_t do_command(const CommandRequest& request);

// False for the server types that name folders without a trailing "/".
bool server_type_uses_folder_slash(int16_t server_type);
