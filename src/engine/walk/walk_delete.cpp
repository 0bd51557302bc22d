// Deleting an item of a recursive delete or of an upload's stray folders:
// folders after their contents (the walk meets them again then).
#include "engine/walk/walk.h"

#include "core/transcript.h"
#include "engine/window/command_done.h"
#include "engine/walk/dir_stack.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "engine/window/window_states.h"
#include "protocol/gftp.h"

#include <cstring>

using namespace WindowState;
using namespace walk_code;

namespace {

// The window shows the folder being worked in: its row goes.
void RemoveShownRow(TransferWindow* tw, const std::string& folder)
{
    if (!tw->work_dir_valid || !tw->file_list_valid || folder != tw->work_dir || !tw->file_list) return;
    for (int index = 1; index <= tw->file_list->Count(); ++index) {
        CodedFFname row;
        tw->file_list->Get(index, row);
        if (std::strcmp(row.name, tw->cur_name.name) != 0) continue;
        tw->file_list->Remove(index);
        GetTransferWindowGlue().ReloadFileList(tw);
        GetTransferWindowGlue().UpdateItemCountText(tw);
        return;
    }
}

}  // namespace

void step_walk_deleting(TransferWindow* tw, const WalkStates& family)
{
    GetTransferWindowGlue().TransferStatusSetItemName(tw, tw->cur_name.name);
    const bool folder = tw->cur_name.code == FOLDER_FF_CODE;
    const DomainError error = folder ? tw->protocol->ftp_rmdir(tw->cur_name.name)
                                     : tw->protocol->ftp_delete(tw->cur_name.name);
    if (error.IsInProgress()) return;
    // An item missing after a reconnection went before the connection dropped.
    if (!error || (error.GetCode() == kUnavailable && tw->retry_reconnect_count > 0)) {
        tw->retrying = false;
        tw->retry_work_dir_valid = false;
        const std::string top = dir_stack_top_path(tw);
        if (folder) GetTransferWindowGlue().ForgetRecentFolder(tw, walk_join_path(tw, top, tw->cur_name.name));
        RemoveShownRow(tw, top);
        set_state(tw, family.start);
        return;
    }
    log_step_failure("ftp_delete or ftp_rmdir", error, tw->ludra_state);
    if (walk_retry(tw, error, tw->ludra_state, false)) {
        tprintf("Error deleting, will retry (attempt #%d)\n", int(tw->retry_count));
        return;
    }
    walk_fail(tw, family, nullptr, error, GETTING_WD);
}
