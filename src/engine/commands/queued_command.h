// A command waiting in its window's queue: a complete copy of its
// arguments, the function that starts it and the transfer-status serial
// reserved for it when it was queued.
#pragma once

#include "model/coded_ffname_list.h"
#include "model/item_access_spec.h"
#include "model/remote_item_spec.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

struct TransferWindow;
namespace Utilities {
class ApplicationRef;
}

struct QueuedCommandArgs {
    int32_t command = 0;
    ItemAccessSpecConstPtr item;               // kept, not used by the start
    std::shared_ptr<CodedFFnameList> names;    // shared between copies
    std::vector<std::filesystem::path> files;  // local items, in order
    uint64_t flags = 0;
    std::shared_ptr<const Utilities::ApplicationRef> application;
    std::function<void(TransferWindow*)> success;
    std::function<void(TransferWindow*)> failure;
    RemoteItemSpecPtr spec;
};

struct QueuedCommand {
    std::function<int32_t(TransferWindow*, int32_t, const QueuedCommandArgs&)> function;
    int32_t serial = 0;
    QueuedCommandArgs arguments;
};
