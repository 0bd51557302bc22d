// The START states of the walk: take the next entry of the folder being
// walked and send it to the family's step for it. Entries that need no
// protocol step are taken in a loop within one poll, up to a time budget.
#include "engine/walk/walk.h"

#include "core/exception_logging.h"
#include "core/text_encoding.h"
#include "core/transcript.h"
#include "engine/window/command_done.h"
#include "engine/commands/command_steps.h"
#include "engine/documents/apple_event_replies.h"
#include "engine/walk/dir_stack.h"
#include "engine/window/engine_clock.h"
#include "engine/window/idle.h"
#include "engine/copy/server_to_server_steps.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"
#include "model/address_checks.h"
#include "model/transfer_window_access.h"

using namespace WindowState;

namespace {

bool AtBase(const TransferWindow* tw)
{
    return tw->dir_stack_top == tw->dir_stack_base;
}

void NoteInfoItem(TransferWindow* tw, const CodedFFname& entry, bool folder)
{
    if (tw->walk_info_items_failed) return;
    try {
        if (ItemAccessSpecPtr item =
                Deprecated::ItemAccessSpecForTransferWindowItem(tw, entry.name, folder, true))
            tw->mAnnex->info_items.push_back(item);
    } catch (...) {
        tw->walk_info_items_failed = true;
        LogCurrentException();
    }
}

// The end of the folder's entries. Answers whether the START state loops.
bool EndOfList(TransferWindow* tw, const WalkStates& family)
{
    if (tw->dir_stack_top > tw->dir_stack_base) {
        if (family.family == WalkFamily::Download && tw->is_preflight) {
            TransferSpecPtr end = MakeFolderEndTransferSpec();
            tw->mAnnex->mCurTransferSpec = end;
            tw->mAnnex->transfer_queue.Append(end);
            GetTransferWindowGlue().TransferStatusSetBatchProgress(tw, tw->mAnnex->transfer_queue.Size());
        }
        pop_dir_stack(tw);
        walk_go(tw, family, family.backtrack);
        return false;
    }
    switch (family.family) {
    case WalkFamily::Download:
        if (tw->is_preflight) {
            // The counting pass is over: the transfer pass replays the queue.
            walk_end_counting_pass(tw);
            return true;
        }
        // The reply carries the downloaded files; the request is answered
        // when the window is idle, or with the walk's error.
        if (suspended_event_takes_reply(tw)) reply_suspended_apple_event(tw);
        break;
    case WalkFamily::Info:
        run_success_continuation(tw);
        break;
    default:
        break;
    }
    tw->dir_stack[tw->dir_stack_top].path.reset();
    if (family.family == WalkFamily::ServerSource) {
        partner_handoff(tw, XFER_GET_DONE);
        return false;
    }
    if (family.family == WalkFamily::UploadStrays || family.family == WalkFamily::ServerStrays) {
        // The stray's sub-walk is over: back to the upload's own level.
        tw->dir_stack[tw->dir_stack_top].list.reset();
        if (tw->dir_stack_top > 0) --tw->dir_stack_top;
        tw->dir_stack_base = 0;
        tw->namelist = tw->dir_stack[tw->dir_stack_top].list;
        if (!tw->namelist) {
            tw->namelist = std::make_shared<CodedFFnameList>();
            tw->dir_stack[tw->dir_stack_top].list = tw->namelist;
        }
        if (family.family == WalkFamily::ServerStrays) {
            set_state(tw, XFER_PUT_DELETE_STRAYS);
        } else {
            set_state(tw, tw->did_preflight ? RPUT_START : RPUT_DELETE_STRAYS);
        }
        return false;
    }
    walk_finish(tw);
    return false;
}

// The walk is at the folder it started in, and the entry names it.
bool TakesStartFolder(TransferWindow* tw, const WalkStates& family)
{
    return AtBase(tw) &&
           (tw->mirror_xfer || family.family == WalkFamily::Download || family.family == WalkFamily::Info);
}

// One entry. Answers whether the START state loops to take the next one.
bool TakeEntry(TransferWindow* tw, const WalkStates& family)
{
    if (family.family == WalkFamily::Download && tw->did_preflight) {
        step_download_replay(tw);
        return tw->ludra_state == family.start;
    }
    if (!tw->namelist || !tw->namelist->Get(1, tw->cur_name)) return EndOfList(tw, family);

    std::string name = tw->cur_name.name;
    // In the caller's own list "." names the folder the window is in, as
    // does an empty name on a folder entry (how the start folder is built).
    // An empty name on any other entry is one that could not be set: it
    // names nothing, never the whole folder.
    bool startFolder = name.empty() && tw->cur_name.code == FOLDER_FF_CODE;
    if (name == "." && tw->dir_stack_top == 0 && TakesStartFolder(tw, family)) {
        tw->cur_name.name[0] = '\0';
        name.clear();
        startFolder = true;
    }
    if ((name == "." || name == "..") && walk_unix_paths(tw)) {
        tw->namelist->Remove(1);
        return true;
    }
    // Addresses are honoured only in the caller's own list: a name that
    // came from a server's listing is always a plain name.
    if (tw->dir_stack_top == 0 && family.command != 0 && looksLikeURL(tw->cur_name.name, Utilities::encodingUTF8)) {
        const int32_t status = run_url_entry(family.command, tw);
        if (status != 0) {
            walk_command_done(tw, DomainError::FromOSStatus(status), std::string());
            go_idle(tw, false);
        }
        return false;
    }
    tw->namelist->Remove(1);
    // Both windows of a copy between servers work on the same name.
    if (family.family == WalkFamily::ServerSource && !name.empty() && tw->partner) tw->partner->cur_name = tw->cur_name;

    if (name.empty() && TakesStartFolder(tw, family)) {
        if (!startFolder) {
            tprintf("An entry without a name is not the start folder: nothing is done with it\n");
            return true;
        }
        if (family.family == WalkFamily::Info) {
            set_state(tw, RINFO_GETTING_WD);
        } else if (family.family == WalkFamily::ServerSource) {
            // The top folder of a mirror, which the window is in already.
            partner_handoff(tw, XFER_GET_GET_LIST);
        } else {
            if (tw->mirror_xfer) tw->file_list_was_valid = tw->file_list_valid;
            set_state(tw, RGET_GETTING_WD);
        }
        return false;
    }
    if (name.empty() && AtBase(tw)) return true;  // nothing to do with the folder itself
    if (!walk_path_fits(tw, dir_stack_top_path(tw), name)) {
        if (walk_deletes(family)) walk_keep_enclosing_folders(tw);
        return true;
    }

    if (walk_entry_is_file(tw->cur_name, family.family)) return walk_file_entry(tw, family);
    walk_go(tw, family, family.try_cwd);
    return false;
}

}  // namespace

bool walk_file_entry(TransferWindow* tw, const WalkStates& family)
{
    switch (family.family) {
    case WalkFamily::Download:
        if (!tw->is_preflight) {
            if (tw->mirror_xfer) return mirror_check_listed_date(tw);
            set_state(tw, RGET_FILE_START);
            return false;
        }
        if (!tw->mirror_xfer || tw->missing_local_depth != 0) {
            download_queue_file(tw);
            walk_enter(tw, RGET_START);
            return true;
        }
        return mirror_check_listed_date(tw);
    case WalkFamily::Delete:
    case WalkFamily::UploadStrays:
    case WalkFamily::ServerStrays:
        set_state(tw, family.deleting);
        return false;
    case WalkFamily::ServerSource:
        if (!tw->mirror_xfer) {
            partner_handoff(tw, XFER_GET_FILE_START);
        } else if (tw->partner) {
            // Each window asks its own server for its copy's date.
            set_state(tw->partner, XFER_PUT_CHECKING_DATE);
            set_state(tw, XFER_GET_CHECKING_DATE);
        } else {
            go_idle(tw, false);
        }
        return false;
    case WalkFamily::Info:
        ++tw->info_file_count;
        if (tw->cur_name.size > 0) tw->info_total_size += tw->cur_name.size;
        NoteInfoItem(tw, tw->cur_name, false);
        walk_enter(tw, family.start);
        return true;
    case WalkFamily::UploadCompare:
    case WalkFamily::ServerCompare:
        break;
    }
    return false;
}

void note_info_folder(TransferWindow* tw)
{
    NoteInfoItem(tw, tw->cur_name, true);
}

void step_walk_start(TransferWindow* tw, const WalkStates& family)
{
    if (family.family == WalkFamily::ServerSource && tw->partner == nullptr) {
        go_idle(tw, false);  // the destination is gone
        return;
    }
    const uint32_t deadline = EngineTickCount() + kWalkStepBudgetTicks;
    while (TakeEntry(tw, family)) {
        if (tw->ludra_state != family.start) return;
        // A folder of a million entries gives the loop back now and then;
        // the state stays and the next poll goes on.
        if (int32_t(EngineTickCount() - deadline) >= 0) return;
    }
}
