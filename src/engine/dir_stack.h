// The folder stack of the recursive commands: 64 entries of a path and a
// listing; entry 0's listing is the command's namelist.
#pragma once

struct TransferWindow;

// Frees every entry's path and listing (the namelist stays with the
// window); then, when work_dir is not valid, forgets the current folder.
void clear_dir_stack(TransferWindow* tw);
// The same after forgetting the current folder first, so the title and the
// file list are always refreshed.
void reset_dir_stack(TransferWindow* tw);
// Empties the window's listing and has the window show that.
void invalidate_file_list(TransferWindow* tw);
