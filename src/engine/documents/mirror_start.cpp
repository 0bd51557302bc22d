// The commands of a mirror upload, download and server-to-server mirror.
#include "engine/documents/mirror_start.h"

#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "engine/commands/do_command.h"
#include "engine/window/stop.h"
#include "engine/window/transfer_window.h"
#include "model/remote_item_spec.h"

#include <string>
#include <vector>

namespace {

constexpr int32_t kParamErr = -50;

// The one-entry list of a mirror command: the location's folder itself (an
// empty name), whatever its address's last character says.
CodedFFnameList FolderEntry(const ItemAccessSpecConstPtr& location)
{
    CodedFFname entry = CodedFFnameFromItemAccessSpec(location, false);
    entry.name[0] = '\0';
    entry.code = FOLDER_FF_CODE;
    CodedFFnameList list;
    list.Append(entry);
    return list;
}

int32_t GiveCommand(int32_t command, const ItemAccessSpecConstPtr& location, uint64_t flags,
                    const std::vector<std::filesystem::path>* folder, TransferWindow** chosen)
{
    const CodedFFnameList names = FolderEntry(location);
    CommandRequest request;
    request.command = command;
    request.item = location;
    request.names = &names;
    request.files = folder;
    request.flags = flags;
    request.chosen_window = chosen;
    return do_command(request);
}

uint64_t DownloadFlags(bool deleteStrays) { return encode_download_args(true, deleteStrays, false, false, false); }

std::string WithoutTrailingSlashes(std::string text)
{
    while (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

bool MirrorSidesAreApart(const ItemAccessSpecConstPtr& left, const ItemAccessSpecConstPtr& right)
{
    const RemoteItemSpecConstPtr l = left->GetRemoteItemSpec();
    const RemoteItemSpecConstPtr r = right->GetRemoteItemSpec();
    if (WithoutTrailingSlashes(l->GetURLString(Utilities::encodingUTF8, false, false)) ==
        WithoutTrailingSlashes(r->GetURLString(Utilities::encodingUTF8, false, false)))
        return false;
    // A mirror into its own inside grows without end; one onto its own
    // outside deletes its source as strays.
    return !(*l == *r) && !l->IsAncestorOf(r) && !r->IsAncestorOf(l);
}

int32_t StartLocalMirror(const std::filesystem::path& folder, ItemAccessSpecConstPtr location, bool upload,
                         bool deleteStrays)
{
    if (!location || !location->GetRemoteItemSpec() || folder.empty()) return kParamErr;
    const std::vector<std::filesystem::path> folders{folder};
    if (upload) {
        const uint64_t flags = cmd_flag::upload_mirror | (deleteStrays ? cmd_flag::delete_strays : 0);
        return GiveCommand(cmd_Put, location, flags, &folders, nullptr);
    }
    return GiveCommand(cmd_Get, location, DownloadFlags(deleteStrays), &folders, nullptr);
}

int32_t StartServerToServerMirror(ItemAccessSpecConstPtr source, ItemAccessSpecConstPtr destination,
                                  bool deleteStrays)
{
    if (!source || !source->GetRemoteItemSpec() || !destination || !destination->GetRemoteItemSpec())
        return kParamErr;
    if (!MirrorSidesAreApart(source, destination)) return kParamErr;
    const uint64_t flags = DownloadFlags(deleteStrays);
    TransferWindow* destinationWindow = nullptr;
    TransferWindow* sourceWindow = nullptr;
    int32_t status = GiveCommand(cmd_TransferPut, destination, flags, nullptr, &destinationWindow);
    if (status != 0) return status;
    // The source's command is not queued: a window busy with the
    // destination's command never takes it, so two folders of one server
    // run in two windows and the pair cannot wait on itself.
    status = GiveCommand(cmd_TransferGet, source, flags, nullptr, &sourceWindow);
    if (status != 0) {
        if (destinationWindow != nullptr) cancel_command(destinationWindow);
        return status;
    }
    if (destinationWindow != nullptr && sourceWindow != nullptr) {
        destinationWindow->partner = sourceWindow;
        sourceWindow->partner = destinationWindow;
    }
    return 0;
}
