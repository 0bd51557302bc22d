/*
 * Runs the shortcut editor and stores what it returns. change_bookmark first settles what the
 * editor starts from: a location proposed by a connected window, an empty shortcut or a listed
 * one. It then either adds the result or puts it in place of the edited record, and keeps the
 * default shortcut preference in step with a rename. ChangeBookmarkServices is the route by which
 * transfer windows get here, once InstallChangeBookmark has run.
 */
#include "ui/shortcuts/change_bookmark.h"

#include "core/assertion.h"
#include "engine/window/transfer_window.h"
#include "model/transfer_window_access.h"
#include "prefs/preferences_table.h"
#include "ui/shortcuts/bookmark_window.h"
#include "ui/shortcuts/default_shortcuts_window.h"
#include "ui/shortcuts/droplets.h"
#include "ui/shortcuts/shortcut_editor_window_controller.h"
#include "ui/transfer/later_window_services.h"
#include "ui/transfer/selected_item_specs.h"
#include "ui/transfer/transfer_window_controller.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace {

// A selection of {3} proposes that item, while {} and {2, 5} propose the folder shown. The server
// is the fallback when no folder can be had.
ItemAccessSpecPtr ProposedLocation(TransferWindow* window, const std::set<int>& selection)
{
    if (selection.size() == 1) {
        ItemAccessSpecPtr item = Deprecated::ItemAccessSpecForSelectedTransferWindowItem(window, selection);
        // Throwing keeps a stale selection from quietly proposing the folder in place of the item.
        if (!item) throw std::range_error("No item is selected");
        return item;
    }
    if (ItemAccessSpecPtr folder = Deprecated::ItemAccessSpecForConnectedTransferWindowLocation(window, false))
        return folder;
    return Deprecated::ItemAccessSpecForTransferWindowServer(window, includePassword_No, false);
}

class ChangeBookmarkServices final : public TransferWindowLaterServices {
public:
    bool ChangeBookmark(TransferWindow* window, const std::set<int>& rows) override
    {
        // Index 0 with new_flag true means this route always makes a new shortcut, connected or
        // not. The answer is true even when the user cancels the editor.
        Deprecated::change_bookmark(window, rows, GetDefaultShortcutsWindow(), 0, true);
        return true;
    }
    // Save Shortcut on a folder (or the window's own) makes a droplet; its
    // sheet is on the transfer window.
    void RunSaveDropletShortcutPanel(TransferWindow* window, const std::string& address, const std::string& name,
                                     int32_t formatCode) override
    {
        ::RunSaveDropletShortcutPanel(ControllerOf(window), address, name, formatCode);
    }
};

}  // namespace

namespace Deprecated {

void change_bookmark(TransferWindow* window, const std::set<int>& selection, BookmarkWindow* list, int32_t index,
                     bool new_flag)
{
    if (list == nullptr) AssertionFailed("bw", __func__, __FILE__, __LINE__);
    const bool connected = window != nullptr && window->hostname[0] != '\0';
    if (connected && !new_flag)
        AssertionFailed("not tw or (not tw->hostname[0]) or new_flag", __func__, __FILE__, __LINE__);

    // `made` is the editor's result; `edited` is the listed record it replaces and stays empty for
    // a new shortcut.
    ShortcutPtr made;
    ShortcutPtr edited;
    if (connected) {
        // The window's password stays out of the editor; the keychain
        // fills it when it holds one.
        made = NewShortcutFromAccessSpec(ProposedLocation(window, selection), false);
    } else {
        // The sign is tested before the cast, which would turn -1 into a huge position. An index
        // past the end finds nothing and leads to a new shortcut, as new_flag does.
        const ShortcutPtr listed = index > 0 ? GetBookmark(uint32_t(index), list) : ShortcutPtr();
        if (new_flag || !listed) {
            made = NewShortcutInEditor();
        } else {
            // Holds the listed object itself: the lookup after the editor goes by identity, and
            // this reference keeps the record alive if the list drops it meanwhile.
            edited = listed;
            made = EditShortcutInEditor(Utilities::required_ptr<const Shortcut>(listed));
        }
    }
    if (!made) return;
    if (!edited) {
        // AddBookmark marks the list changed itself; the edit path below has to do so at its end.
        AddBookmark(made, list);
        return;
    }
    // The list may have changed while the editor ran: the edited record's
    // row now, else a new row rather than another shortcut's.
    const uint32_t row = BookmarkWindow::IndexOf(list, edited);
    if (row == UINT32_MAX) {
        BookmarkWindow::Insert(list, made);
    } else {
        BookmarkWindow::ReplaceItemAtIndex(list, row, made);
    }
    // The old record still carries the old name, since the list received a different object. The
    // preference refers to its shortcut by name: if it says "Work" and "Work" becomes "Office", it
    // must follow or it would match nothing.
    const std::string oldName = edited->GetName();
    if (oldName == DefaultShortcut.Get() && made->GetName() != oldName) DefaultShortcut.Set(made->GetName());
    BookmarkWindow::MarkDirty(list);
}

}  // namespace Deprecated

// The default shortcuts window is looked up when a command runs, not here.
void InstallChangeBookmark() { InstallLaterWindowServices(std::make_unique<ChangeBookmarkServices>()); }
