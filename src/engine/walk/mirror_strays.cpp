// Local strays of a mirror download: items of the local folder that the
// remote folder does not have go to the Trash, never deleted for good.
#include "engine/walk/walk.h"

#include "core/exception_logging.h"
#include "core/transcript.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"
#include "system/file_ref.h"
#include "system/local_files.h"
#include "system/transfer_names.h"

#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

using namespace WindowState;

namespace {

struct Stray {
    Utilities::FileRef item;
    bool folder;
};

const char* KindText(bool folder)
{
    return folder ? "folder" : "file";
}

// What the remote folder holds, as the server names items and as the
// local disk would name them: every listed name counts, also those the
// walk leaves out (links, unusable names).
struct RemoteNames {
    std::set<std::string> raw;
    std::set<std::string> local;
};

RemoteNames CollectRemoteNames(TransferWindow* tw)
{
    RemoteNames names;
    const int32_t serverType = GetServerType(tw);
    auto add = [&](const std::string& name) {
        names.raw.insert(name);
        names.local.insert(localNameForDownload(name, serverType));
    };
    if (tw->namelist) {
        for (int index = 1; index <= tw->namelist->Count(); ++index) {
            CodedFFname entry;
            tw->namelist->Get(index, entry);
            add(entry.name);
        }
    }
    for (const std::string& name : tw->walk_unlisted_names) add(name);
    return names;
}

bool IsStray(TransferWindow* tw, const RemoteNames& remote, const std::string& localName, bool folder)
{
    if (remote.local.count(localName) != 0) return false;
    const int32_t serverType = GetServerType(tw);
    const std::string upload =
        remoteNameForUpload(localName, serverType, tw->protocol != nullptr && tw->protocol->ftp_names_in_utf8());
    // A name that does not survive the way to the server and back cannot
    // be matched, so it is never taken for a stray.
    if (upload.empty() || localNameForDownload(upload, serverType) != localName) return false;
    if (remote.raw.count(upload) != 0) return false;
    if (!folder && remote.raw.count(upload + ".bin") != 0) return false;
    return true;
}

// A queued deletion of the transfer pass.
int32_t DeleteQueuedStray(TransferWindow* tw)
{
    const TransferSpecPtr& step = tw->mAnnex->mCurTransferSpec;
    if (!step || !step->IsDeletion() || !step->GetLocalItem()) return 0;
    const bool folder = step->IsFolderDeletion();
    const Utilities::FileRef& item = *step->GetLocalItem();
    char name[kItemNameBufferSize] = {};
    if (const OSErr status = getItemName(item, name); status != 0) {
        tprintf("get_fspec_name() error %d for local stray %s\n", int(status), KindText(folder));
        return status;
    }
    tprintf("Deleting local stray %s %s\n", KindText(folder), name);
    if (const OSErr status = moveToTrash(item); status != 0) {
        tprintf("TrashItem() error %d deleting local stray\n", int(status));
        return status;
    }
    return 0;
}

}  // namespace

int32_t delete_local_strays(TransferWindow* tw)
{
    if (tw->did_preflight) return DeleteQueuedStray(tw);
    if (tw->missing_local_depth != 0) return 0;
    std::optional<Utilities::FileRef> folder;
    try {
        folder = Utilities::FileRef(tw->local_folder.string(), false);
    } catch (...) {
        return -43;
    }
    const RemoteNames remote = CollectRemoteNames(tw);
    std::vector<Stray> strays;
    std::error_code error;
    std::filesystem::directory_iterator items(tw->local_folder, error);
    if (error) return -43;
    for (const auto& entry : items) {
        const std::string name = entry.path().filename().string();
        std::optional<Utilities::FileRef> item;
        try {
            item = Utilities::FileRef(*folder, name, false);
            if (item->GetItemInfo(Utilities::kLSRequestBasicFlagsOnly).flags & Utilities::kLSItemInfoIsInvisible)
                continue;
        } catch (...) {
            continue;  // gone meanwhile, or not a name this system makes
        }
        std::error_code kindError;
        const bool isFolder = entry.is_directory(kindError) && !entry.is_symlink(kindError);
        if (!IsStray(tw, remote, name, isFolder)) continue;
        if (tw->is_preflight) {
            tprintf("Queuing local stray %s %s for deletion\n", KindText(isFolder), name.c_str());
            tw->mAnnex->transfer_queue.Append(MakeLocalDeleteTransferSpec(*item, isFolder, getContentModTime(*item)));
        } else {
            tprintf("Deleting local stray %s %s\n", KindText(isFolder), name.c_str());
            strays.push_back({*item, isFolder});
        }
    }
    for (const Stray& stray : strays) {
        if (const OSErr status = moveToTrash(stray.item); status != 0)
            tprintf("TrashItem error %d deleting %s\n", int(status), stray.item.GetPath().c_str());
    }
    return 0;
}

void step_rget_delete_strays(TransferWindow* tw)
{
    if (const int32_t status = delete_local_strays(tw); status != 0)
        tprintf("RGET_DELETE_STRAYS delete_local_strays error: %d,%d\n", 2, int(status));
    set_state(tw, RGET_START);
}
