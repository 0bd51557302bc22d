/*
 * Keeps the walk's folder stack and tw->namelist in step: after a start, push or pop above entry
 * 0, both share one listing object, so items added through namelist land in the top entry.
 * Clearing frees the entries but leaves dir_stack_top and namelist as they were, so
 * start_dir_stack has to set up entry 0 again before the next walk.
 */
#include "engine/walk/dir_stack.h"

#include "core/transcript.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"

#include <memory>

void start_dir_stack(TransferWindow* tw)
{
    for (DirStackEntry& entry : tw->dir_stack) {
        entry.path.reset();
        entry.list.reset();
    }
    // A namelist already present keeps its contents and becomes entry 0's listing.
    if (!tw->namelist) tw->namelist = std::make_shared<CodedFFnameList>();
    tw->dir_stack_top = 0;
    tw->dir_stack[0].path = std::string(tw->work_dir);
    tw->dir_stack[0].list = tw->namelist;
}

void push_dir_stack(TransferWindow* tw, const std::string& path)
{
    if (tw->dir_stack_top + 1 >= kDirStackSize) return;  // the walks refuse to enter before this
    ++tw->dir_stack_top;
    DirStackEntry& entry = tw->dir_stack[tw->dir_stack_top];
    entry.path = path;
    entry.list = std::make_shared<CodedFFnameList>();
    tw->namelist = entry.list;
}

void pop_dir_stack(TransferWindow* tw)
{
    if (tw->dir_stack_top < tw->dir_stack_base) tprintf("pop_dir_stack tw->dir_stack_top < dir_stack_base!!!!\n");
    if (tw->dir_stack_top < 0) return;
    DirStackEntry& entry = tw->dir_stack[tw->dir_stack_top];
    entry.path.reset();
    // Popping at top 0 drops only the path: entry 0 keeps its listing and the top stays 0.
    if (tw->dir_stack_top >= 1) entry.list.reset();
    if (tw->dir_stack_top < 1) return;
    --tw->dir_stack_top;
    tw->namelist = tw->dir_stack[tw->dir_stack_top].list;
    // The entry below can lack a listing, for instance after clear_dir_stack; a new one, stored in
    // both places, keeps namelist non-null.
    if (!tw->namelist) {
        tw->namelist = std::make_shared<CodedFFnameList>();
        tw->dir_stack[tw->dir_stack_top].list = tw->namelist;
    }
}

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

const std::string& dir_stack_top_path(const TransferWindow* tw)
{
    // Static, so the returned reference stays valid after the call.
    static const std::string kNone;
    if (tw->dir_stack_top < 0 || tw->dir_stack_top >= kDirStackSize) return kNone;
    const auto& path = tw->dir_stack[tw->dir_stack_top].path;
    return path ? *path : kNone;
}

bool dir_stack_holds(const TransferWindow* tw, const std::string& path)
{
    // A top of -1 skips the loop and answers false.
    for (int index = 0; index <= tw->dir_stack_top && index < kDirStackSize; ++index) {
        if (tw->dir_stack[index].path && *tw->dir_stack[index].path == path) return true;
    }
    return false;
}
