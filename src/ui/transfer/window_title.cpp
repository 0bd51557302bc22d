/*
 * Composes a window's title from its folder and its server, and names the server after a stored
 * shortcut when one covers the folder. FindNearestShortcutIn compares the stored locations as they
 * are, while FindShortcutForTransferWindow first resolves each shortcut's path on the window. Both
 * find nothing while the preference is off, and both keep the deepest match. Title updates run for
 * one record or for the whole slot table.
 */
#include "ui/transfer/window_title.h"

#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "engine/services/shortcuts_window_services.h"
#include "engine/services/window_glue.h"
#include "engine/window/transfer_window.h"
#include "model/transfer_window_access.h"
#include "prefs/preferences_table.h"
#include "shortcuts/nearest_shortcut.h"
#include "ui/icon.h"
#include "ui/transfer/transfer_window_controller.h"

#include <QIcon>
#include <QStyle>
#include <QToolButton>

#include <boost/format.hpp>
#include <boost/make_shared.hpp>

namespace {

bool SameServer(const RemoteItemSpec& shortcut, const RemoteItemSpec& location)
{
    if (shortcut.GetHost() != location.GetHost()) return false;  // byte for byte: case matters
    if (shortcut.GetUser() != location.GetUser()) return false;
    if (shortcut.GetPort() != location.GetPort()) return false;
    if (shortcut.GetProtocol() != location.GetProtocol()) return false;
    const SecurityOptionsPtr first = shortcut.GetSecurityOptions();
    const SecurityOptionsPtr second = location.GetSecurityOptions();
    // When either side has no options, comparing the pointers gives true only if both are null.
    if (!first || !second) return first == second;
    return *first == *second;
}

// The shortcut's folder as this window addresses it.
RemoteItemSpecConstPtr ResolvedOnWindow(TransferWindow* tw, const RemoteItemSpec& shortcut)
{
    return Deprecated::ItemAccessSpecForTransferWindowPath(tw, shortcut.GetPath(), includePassword_Yes, true, true)
        ->GetRemoteItemSpec();
}

// The title-bar icon of a window with a folder; the window manager draws
// the title bar here, so the path button carries it. The icon never changes,
// so it is set once, not on every title update.
void ShowFolderIcon(TransferWindowController& window)
{
    if (auto* button = window.findChild<QToolButton*>("pathToolbarItem")) {
        // fromTheme falls back to the style's own directory icon when the icon theme has no
        // folder.
        if (button->icon().isNull())
            button->setIcon(QIcon::fromTheme("folder", Utilities::StandardIcon(QStyle::SP_DirIcon)));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
}

std::string TitleOf(TransferWindow* tw)
{
    const ItemAccessSpecPtr current = Deprecated::ItemAccessSpecForValidTransferWindowCurrentLocation(tw, true);
    // While the window has no valid location, the host name alone is the title.
    if (!current) return tw->hostname;
    const RemoteItemSpecConstPtr location = current->GetRemoteItemSpec();
    ShortcutsWindowServices& shortcuts = GetShortcutsWindowServices();
    const ShortcutPtr shortcut = FindShortcutForTransferWindow(tw, shortcuts, location);
    std::string folder = location->GetName();
    // A location without a name for its last part, such as the root, is shown as a slash.
    if (folder.empty()) folder = "/";
    // With the format as written here, the folder "docs" under a shortcut named "Work" gives "docs
    // -- Work"; without a shortcut the host takes that place.
    const std::string server = shortcut ? shortcuts.GetName(*shortcut) : location->GetHost();
    return (boost::format(LocalizedString("%1% -- %2%", "Transfer window title string; %1% = folder name, %2% = "
                                                        "hostname or shortcut name")) %
            folder % server)
        .str();
}

// Asks for the shortcut list at each call and keeps no copy of its own, so the answer follows the
// list the services return then.
class ShortcutsWindowNearestShortcut final : public NearestShortcutServices {
public:
    ShortcutPtr FindNearestShortcut(const RemoteItemSpec& location) override
    {
        return FindNearestShortcutIn(GetShortcutsWindowServices().DefaultShortcutsWindowShortcuts(), location);
    }
};

}  // namespace

ShortcutPtr FindNearestShortcutIn(const std::vector<ShortcutPtr>& shortcuts, const RemoteItemSpec& location,
                                  bool* exactMatch)
{
    if (!TransferWindowShowNearestShortcut.Get()) return {};
    const RemoteItemSpecConstPtr here = boost::make_shared<const RemoteItemSpec>(location);
    ShortcutPtr best;
    RemoteItemSpecConstPtr bestLocation;
    // The candidates all contain the location, so they lie on one path and the deepest is well
    // defined. For /a/b/c and shortcuts to /, /a/b and /a in that order, / is taken first, /a/b
    // replaces it, and /a does not, as /a/b is no ancestor of /a.
    for (const ShortcutPtr& shortcut : shortcuts) {
        if (!shortcut) continue;
        const RemoteItemSpecConstPtr saved = shortcut->GetConstItemAccessSpec()->GetRemoteItemSpec();
        if (!saved || !(saved->IsAncestorOf(here) || *saved == location)) continue;
        // The deepest location wins; of equal ones the first stored.
        if (!best || bestLocation->IsAncestorOf(saved)) {
            best = shortcut;
            bestLocation = saved;
            // The flag is only ever set to true, so the caller has to start it at false.
            if (exactMatch != nullptr && *saved == location) *exactMatch = true;
        }
    }
    return best;
}

void InstallShortcutsWindowNearestShortcut()
{
    InstallNearestShortcutServices(std::make_shared<ShortcutsWindowNearestShortcut>());
}

ShortcutPtr FindShortcutForTransferWindow(TransferWindow* tw, ShortcutsWindowServices& shortcuts,
                                          const RemoteItemSpecConstPtr& location)
{
    if (!TransferWindowShowNearestShortcut.Get() || !location) return {};
    ShortcutPtr best;
    RemoteItemSpecConstPtr bestFolder;
    for (const ShortcutPtr& shortcut : shortcuts.DefaultShortcutsWindowShortcuts()) {
        if (!shortcut) continue;
        const RemoteItemSpecConstPtr saved = shortcut->GetConstItemAccessSpec()->GetRemoteItemSpec();
        if (!saved || !SameServer(*saved, *location)) continue;
        // Reached only for shortcuts on the same server, since the path is resolved as this window
        // addresses it and would mean nothing for another host.
        const RemoteItemSpecConstPtr candidate = ResolvedOnWindow(tw, *saved);
        if (!candidate->IsAncestorOf(location) && !(*candidate == *location)) continue;
        // The deepest folder wins; of equal ones the first stored.
        if (!best || bestFolder->IsAncestorOf(candidate)) {
            best = shortcut;
            bestFolder = candidate;
        }
    }
    return best;
}

void UpdateTransferWindowTitleAndIcon(TransferWindow* tw)
{
    try {
        // A record that is unused, being torn down or still without a protocol has nothing to
        // title and is passed over quietly.
        if (tw == nullptr || !tw->mAnnex || !tw->protocol || tw->window_id == 0) return;
        TransferWindowController* window = ControllerOf(tw);
        if (window == nullptr) return;
        // Worked out before anything on the window changes, so an exception here leaves the icon
        // and the old title as they were.
        const std::string title = TitleOf(tw);
        ShowFolderIcon(*window);
        SetTransferWindowTitle(tw, title);
    } catch (...) {
        // A failure stays with its own window, so UpdateAllTransferWindowTitles still gets to the
        // remaining slots.
        LogCurrentException();
    }
}

void UpdateAllTransferWindowTitles()
{
    if (twinds == nullptr) return;
    // Unused slots are passed along too; the checks in UpdateTransferWindowTitleAndIcon turn them
    // away.
    for (int slot = 0; slot < kTransferWindowCount; ++slot) UpdateTransferWindowTitleAndIcon(&twinds[slot]);
}
