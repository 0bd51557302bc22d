/*
 * Empties a window's folder stack and, once its current folder is no longer valid, also wipes the
 * folder's path, title and listing.
 */
#include "engine/dir_stack.h"

#include "engine/transfer_window.h"
#include "engine/window_glue.h"

void clear_dir_stack(TransferWindow* tw)
{
    for (DirStackEntry& entry : tw->dir_stack) {
        entry.path.reset();
        entry.list.reset();  // a shared namelist lives on in the window
    }
    if (!tw->work_dir_valid) {
        tw->work_dir[0] = '\0';
        UpdateTransferWindowTitle(tw);
        invalidate_file_list(tw);
    }
}

void reset_dir_stack(TransferWindow* tw)
{
    // Must precede clear_dir_stack, which leaves the folder and listing alone while this is true.
    tw->work_dir_valid = false;
    clear_dir_stack(tw);
}

void invalidate_file_list(TransferWindow* tw)
{
    if (tw->file_list) tw->file_list->RemoveAll();
    TransferWindowGlue& glue = GetTransferWindowGlue();
    glue.ReloadFileList(tw);
    glue.UpdateAsOfText(tw, 0);
    tw->file_list_valid = false;
    glue.UpdateItemCountText(tw);
}
