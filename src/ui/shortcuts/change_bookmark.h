// New and edited shortcuts from a transfer window or the application: the
// editor seeded from the window's selected item or folder (or empty, or
// with a listed shortcut), its result put into the shortcut list window.
#pragma once

#include <cstdint>
#include <set>

struct BookmarkWindow;
struct TransferWindow;

namespace Deprecated {

// `window` may be null; a connected one (a host name) only makes new
// shortcuts. `selection` holds listing indexes (1-based): exactly one
// proposes that item, otherwise the folder shown (or the server). `index`
// is the 1-based position of the shortcut to edit in the list, used only
// without a connected window. A cancelled editor changes nothing. Throws
// std::range_error "No item is selected" when the one selected item cannot
// be resolved, and a failed assertion when `list` is null or a connected
// window is asked to edit.
void change_bookmark(TransferWindow* window, const std::set<int>& selection, BookmarkWindow* list, int32_t index,
                     bool new_flag);

}  // namespace Deprecated

// Lets the transfer windows' New Shortcut command reach change_bookmark
// with the default shortcuts window.
void InstallChangeBookmark();
