// Moving a transfer window between remote folders: its folder history,
// opening a folder by path or address, and going to the parent folder.
// Folder changes always run as commands; nothing here sets a state.
#pragma once

#include <string>

struct TransferWindow;

// The folder history: the front entry is the folder most recently arrived
// at; there is no forward history. An empty text for an empty history.
void history_push(TransferWindow* tw, const std::string& path);  // unless it is the front entry already
bool history_has_entries(TransferWindow* tw);
std::string history_current(TransferWindow* tw);
void history_pop(TransferWindow* tw);
// Removes the front entry and returns the next one, removing it too:
// arriving there puts it at the front again.
std::string history_go_back(TransferWindow* tw);
std::string history_peek_previous(TransferWindow* tw);
bool history_can_go_back(TransferWindow* tw);

// Opens the folder at `path` on the window's server, or at an address
// (which names its own server: the window is then only a hint). With
// may_be_file an item that is no folder is downloaded. Throws OSError with
// the status of a refused command; reports a text that is neither an
// address nor usable on the window, a zero byte, or a path too long for a
// listing entry itself (nothing runs).
void do_change_dir(TransferWindow* tw, const std::string& path, bool may_be_file, bool refresh, bool new_window);
// Starts the parent-folder command; a refusal is reported on the window.
void do_go_to_parent(TransferWindow* tw);

// After a listing: when the window went up from the folder at the front of
// its history, selects that folder's entry in the new listing.
void select_folder_just_left(TransferWindow* tw);
