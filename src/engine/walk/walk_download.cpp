// The local side of a recursive download: the queue of the counting pass,
// the local folders made or entered as the walk enters remote folders,
// and the replay of the queue in the transfer pass.
#include "engine/walk/walk.h"

#include "core/exception_logging.h"
#include "core/transcript.h"
#include "engine/window/command_done.h"
#include "engine/commands/command_steps.h"
#include "engine/documents/apple_event_replies.h"
#include "engine/walk/dir_stack.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"
#include "prefs/preferences_table.h"
#include "system/file_ref.h"
#include "system/local_files.h"
#include "system/transfer_names.h"

#include <optional>

using namespace WindowState;

namespace {

std::string LocalName(TransferWindow* tw)
{
    std::string name = localNameForDownload(tw->cur_name.name, GetServerType(tw));
    if (tw->cur_name.name[0] == '\0' && !tw->mirror_xfer) name = tw->hostname;
    return name;
}

std::optional<Utilities::FileRef> LocalFolderRef(TransferWindow* tw)
{
    if (tw->local_folder.empty()) return std::nullopt;
    try {
        return Utilities::FileRef(tw->local_folder.string(), false);
    } catch (...) {
        return std::nullopt;
    }
}

void FailLocal(TransferWindow* tw, const char* operation, int32_t status)
{
    const DomainError error = DomainError::FromOSStatus(status);
    command_done(tw, error, "", false, false);
    log_step_failure(operation, error, tw->ludra_state);
    clear_dir_stack(tw);
    set_state(tw, GETTING_WD);
}

// The folder of that name in `parent` to download into: an existing
// folder is merged into (never replaced); a file or link in the way goes
// to the Trash when "OverwriteFiles" is on (outside a mirror), else the new
// folder takes a free name beside it.
OSErr MakeOrMergeFolder(TransferWindow* tw, const Utilities::FileRef& parent, const std::string& name,
                        std::optional<Utilities::FileRef>& folder)
{
    if (findSubfolder(parent, name.c_str(), &folder)) return 0;
    std::optional<Utilities::FileRef> inTheWay;
    if (findFile(parent, name.c_str(), &inTheWay) && inTheWay && OverwriteFiles.Get() && !tw->mirror_xfer) {
        if (const OSErr status = moveToTrash(*inTheWay); status != 0) return status;
    }
    return createFolder(parent, name.c_str(), folder, false);
}

}  // namespace

void download_queue_file(TransferWindow* tw)
{
    TransferSpecPtr step = MakeFileTransferSpec(tw->cur_name);
    tw->mAnnex->mCurTransferSpec = step;
    tw->mAnnex->transfer_queue.Append(step);
    GetTransferWindowGlue().TransferStatusSetBatchProgress(tw, tw->mAnnex->transfer_queue.Size());
}

bool download_enter_local_folder(TransferWindow* tw, const std::string& path)
{
    const bool topOfMirror = tw->mirror_xfer && tw->cur_name.name[0] == '\0' &&
                             tw->dir_stack_top == tw->dir_stack_base + 1;
    if (tw->is_preflight) {
        CodedFFname entry = tw->cur_name;
        entry.code = FOLDER_FF_CODE;
        TransferSpecPtr step = MakeFolderTransferSpec(entry, path);
        if (!tw->mirror_xfer) {
            step->SetFolderMark2();
        } else if (!topOfMirror) {
            std::optional<Utilities::FileRef> local = LocalFolderRef(tw);
            std::optional<Utilities::FileRef> sub;
            if (tw->missing_local_depth == 0 && local && findSubfolder(*local, LocalName(tw).c_str(), &sub) && sub) {
                tw->local_folder = sub->GetPath();
                ++tw->existing_local_depth;
            } else {
                ++tw->missing_local_depth;
                step->SetFolderMark1();
            }
        }
        tw->mAnnex->mCurTransferSpec = step;
        tw->mAnnex->transfer_queue.Append(step);
        GetTransferWindowGlue().TransferStatusSetBatchProgress(tw, tw->mAnnex->transfer_queue.Size());
        return true;
    }
    if (topOfMirror) return true;  // the mirror's top folder is local_folder itself
    std::optional<Utilities::FileRef> local = LocalFolderRef(tw);
    if (!local) {
        FailLocal(tw, "create_dir", -43);
        return false;
    }
    std::optional<Utilities::FileRef> folder;
    const OSErr status = MakeOrMergeFolder(tw, *local, LocalName(tw), folder);
    if (status != 0 || !folder) {
        FailLocal(tw, tw->dir_stack_top == tw->dir_stack_base + 1 ? "create_dir" : "create_dir_longname",
                  status != 0 ? status : -43);
        return false;
    }
    tw->local_folder = folder->GetPath();
    return true;
}

bool download_leave_local_folder(TransferWindow* tw)
{
    if (tw->is_preflight) {
        if (!tw->mirror_xfer) return true;
        if (tw->missing_local_depth > 0) {
            --tw->missing_local_depth;
        } else if (tw->existing_local_depth > 0) {
            tw->local_folder = tw->local_folder.parent_path();
            --tw->existing_local_depth;
        }
        return true;
    }
    // Back at the base level a mirror is in its top folder, which it never left.
    if (tw->mirror_xfer && tw->dir_stack_top == tw->dir_stack_base) return true;
    if (tw->local_folder.empty() || !tw->local_folder.has_parent_path()) {
        FailLocal(tw, "FSGetCatalogInfo", -43);
        return false;
    }
    tw->local_folder = tw->local_folder.parent_path();
    return true;
}

void step_download_replay(TransferWindow* tw)
{
    TransferSpecPtr step = tw->mAnnex->transfer_queue.PopFront();
    tw->mAnnex->mCurTransferSpec = step;
    if (!step) {
        // The reply carries the downloaded files; the request is answered
        // when the window is idle, or with the walk's error.
        if (suspended_event_takes_reply(tw)) reply_suspended_apple_event(tw);
        tw->dir_stack[tw->dir_stack_top].path.reset();
        walk_finish(tw);
        return;
    }
    tw->cur_name = step->ToCodedFFname();
    if (step->IsDeletion()) {
        if (const int32_t status = delete_local_strays(tw); status != 0)
            tprintf("RGET_START delete_local_strays error: %d,%d\n", 2, int(status));
        return;
    }
    if (step->IsUpToDateFile()) return;
    if (step->IsFile()) {
        set_state(tw, RGET_FILE_START);
    } else if (step->IsFolderEnd()) {
        pop_dir_stack(tw);
        set_state(tw, RGET_BACKTRACK);
    } else if (tw->cur_name.name[0] == '\0' && tw->mirror_xfer) {
        tw->file_list_was_valid = tw->file_list_valid;
        set_state(tw, RGET_GETTING_WD);
    } else {
        set_state(tw, RGET_TRY_CWD);
    }
}
