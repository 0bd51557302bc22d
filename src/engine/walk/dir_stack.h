// The folder stack of the recursive commands: 64 entries of a server path
// and that folder's listing. Entry 0's listing is the command's namelist;
// while a walk runs, namelist is the top entry's listing.
#pragma once

#include <string>

struct TransferWindow;

// The folder stack reset of a command's start: entry 0 holds work_dir and
// the namelist, and is the top.
void start_dir_stack(TransferWindow* tw);
// A new top entry with the path and an empty listing, which becomes the
// namelist. The depth is the walk's to check (it never enters a folder
// once dir_stack_top is 62).
void push_dir_stack(TransferWindow* tw, const std::string& path);
// Frees the top entry; above entry 0 the entry below becomes the top and
// its listing the namelist.
void pop_dir_stack(TransferWindow* tw);
// Frees every entry's path and listing (the namelist stays with the
// window); then, when work_dir is not valid, forgets the current folder.
void clear_dir_stack(TransferWindow* tw);
// The same after forgetting the current folder first, so the title and the
// file list are always refreshed.
void reset_dir_stack(TransferWindow* tw);
// Empties the window's listing and has the window show that.
void invalidate_file_list(TransferWindow* tw);
// The top entry's path; empty when it has none.
const std::string& dir_stack_top_path(const TransferWindow* tw);
// Whether the path is held by an entry from the base up to the top: a
// folder the walk is already inside.
bool dir_stack_holds(const TransferWindow* tw, const std::string& path);
