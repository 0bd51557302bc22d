/*
 * Fills two menus with folders of a server. The recent-folders builder clears its earlier items,
 * gathers each recent folder with its parents, sorts them into tree order, drops repeats and
 * inserts the rest as indented items. The path builder walks from one location up through its
 * parents and ends with the host. Both make their folder items through FolderItem, which parents
 * them to the menu; the clearing loops check that parent to know what to delete at the next
 * rebuild.
 */
#include "ui/transfer/folder_menus.h"

#include "engine/services/recent_folders.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "model/transfer_window_access.h"
#include "prefs/preferences_table.h"
#include "system/text_utilities.h"
#include "ui/icon.h"
#include "ui/guarded_connect.h"

#include <QAction>
#include <QMenu>
#include <QStyle>

#include <algorithm>
#include <vector>

namespace {

// The chain is kept beside the spec so that sorting need not walk the parents for each comparison;
// its length also gives the item's depth in the tree.
struct FolderEntry {
    RemoteItemSpecConstPtr spec;
    std::vector<std::string> components;  // from the top folder down
};

// Walks up to the folder without a parent, then reverses, so index 0 is the top folder; a null
// spec gives an empty list.
std::vector<std::string> ComponentsOf(const RemoteItemSpecConstPtr& spec)
{
    std::vector<std::string> components;
    for (RemoteItemSpecConstPtr at = spec; at; at = at->GetParent()) components.push_back(at->GetName());
    std::reverse(components.begin(), components.end());
    return components;
}

// Top down: a folder before what lies inside it, siblings in file-name order.
bool Before(const FolderEntry& a, const FolderEntry& b)
{
    const bool exact = CaseSensitiveNames.Get();
    const size_t common = std::min(a.components.size(), b.components.size());
    // The first component that differs decides, so everything under /b stays together ahead of /c.
    // When one chain is the start of the other, the shorter is less, which puts /b before /b/z.
    for (size_t i = 0; i < common; ++i) {
        if (a.components[i] == b.components[i]) continue;
        return compareFileNames(a.components[i].c_str(), b.components[i].c_str(), exact) < 0;
    }
    return a.components.size() < b.components.size();
}

QIcon Image(const char* theme, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(theme, Utilities::StandardIcon(fallback));
}

bool IsHome(const RemoteItemSpecConstPtr& spec, const ItemAccessSpecPtr& home)
{
    // Compares the specs themselves, not the pointers; without a home nothing matches.
    return home && *spec == *home->GetRemoteItemSpec();
}

QAction* FolderItem(QMenu& menu, const RemoteItemSpecConstPtr& spec, const ItemAccessSpecPtr& home, bool isFolder,
                    const FolderChosen& chosen)
{
    const std::string name = spec->GetName();
    auto* item = new QAction(QString::fromStdString(name.empty() ? "/" : name), &menu);
    item->setObjectName("folderItem");
    item->setData(QString::fromStdString(spec->GetPath()));
    if (IsHome(spec, home)) {
        item->setIcon(Image("user-home", QStyle::SP_DirHomeIcon));
    } else if (isFolder) {
        item->setIcon(Image("folder", QStyle::SP_DirIcon));
    } else {
        item->setIcon(Image("text-x-generic", QStyle::SP_FileIcon));
    }
    // A file gets no connection, so choosing it runs nothing. The lambda holds its own copy of
    // `chosen`, so the caller's need not outlive this call.
    if (isFolder && chosen) GuardedConnect(item, &QAction::triggered, &menu, [item, chosen] { chosen(item); });
    return item;
}

}  // namespace

bool ListsRecentFolders(const TransferWindow* tw)
{
    // This test comes first, so PowerUserAsync cannot list folders for a window that is not
    // connected.
    if (tw == nullptr || tw->ludra_state == WindowState::NOT_CONNECTED) return false;
    return PowerUserAsync.Get() || tw->ludra_state == WindowState::IDLE || tw->ludra_state == WindowState::IDLE_DISC;
}

void BuildRecentFoldersMenu(QMenu& menu, TransferWindow* tw, bool listFolders, bool disableItems, int head,
                            int tail, const FolderChosen& chosen)
{
    // Removes the item at position `head` until only the kept ones remain. removeAction only
    // detaches, so items the menu owns are deleted here, while actions parented elsewhere survive.
    // This runs before the early returns, so a menu with nothing to list still loses its old
    // folders.
    while (menu.actions().size() > head + tail) {
        QAction* item = menu.actions().at(head);
        menu.removeAction(item);
        if (item->parent() == &menu) delete item;
    }
    if (!listFolders || tw == nullptr) return;
    const ItemAccessSpecPtr home = Deprecated::ItemAccessSpecForTransferWindowServer(tw, includePassword_No, true);
    const RemoteItemSpecConstPtr homeSpec = home ? home->GetRemoteItemSpec() : RemoteItemSpecConstPtr();
    std::vector<RemoteItemSpecConstPtr> recent;
    // Without a home this starts false, and the tree then begins at the top folder. Home itself
    // counts as inside.
    bool allInsideHome = homeSpec != nullptr;
    for (const std::string& path : RecentFoldersForKey(tw->hostname, tw->username)) {
        ItemAccessSpecPtr spec = Deprecated::ItemAccessSpecForTransferWindowPath(tw, path, includePassword_No, true,
                                                                                 true);
        if (!spec) continue;
        const RemoteItemSpecConstPtr folder = spec->GetRemoteItemSpec();
        recent.push_back(folder);
        if (homeSpec && !(*homeSpec == *folder) && !homeSpec->IsAncestorOf(folder)) allInsideHome = false;
    }
    if (recent.empty()) return;
    std::vector<FolderEntry> entries;
    for (const RemoteItemSpecConstPtr& folder : recent)
        for (RemoteItemSpecConstPtr at = folder; at; at = at->GetParent()) entries.push_back({at, ComponentsOf(at)});
    // Recent folders can share parents, so a folder may be listed several times; sorting comes
    // first because std::unique compares neighbours only.
    std::stable_sort(entries.begin(), entries.end(), Before);
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const FolderEntry& a, const FolderEntry& b) {
                                  return a.spec->GetPath() == b.spec->GetPath();
                              }),
                  entries.end());
    // All inside home: what lies above home is left out, and home heads the
    // tree at level 0.
    size_t dropped = 0;
    if (allInsideHome) {
        while (dropped < entries.size() && entries[dropped].spec->IsAncestorOf(homeSpec)) ++dropped;
    }
    int at = head;
    for (size_t i = dropped; i < entries.size(); ++i) {
        QAction* item = FolderItem(menu, entries[i].spec, home, true, chosen);
        // With home /srv/data and the one recent folder /srv/data/logs, the chains have 1 to 4
        // components and the two above home are dropped: data gets 3 - 1 - 2 = 0 and logs 4 - 1 -
        // 2 = 1, an indent of three spaces.
        const int level = int(entries[i].components.size()) - 1 - int(dropped);
        // Qt menus have no indentation of their own: the title is indented.
        item->setText(QString(level * 3, QChar(' ')) + item->text());
        item->setProperty("indentationLevel", level);
        item->setEnabled(!disableItems);
        // A null `before` makes insertAction append, as happens when `tail` is 0; otherwise the
        // folder goes ahead of the first tail item.
        QAction* before = at < menu.actions().size() ? menu.actions().at(at) : nullptr;
        menu.insertAction(before, item);
        ++at;
    }
    if (at > head) {
        auto* separator = new QAction(&menu);
        separator->setSeparator(true);
        QAction* before = at < menu.actions().size() ? menu.actions().at(at) : nullptr;
        menu.insertAction(before, separator);
    }
}

void BuildPathMenu(QMenu& menu, const ItemAccessSpecPtr& location, const ItemAccessSpecPtr& home,
                   const FolderChosen& chosen)
{
    // Takes items from the end, so the first one stays; with a null location it is all that
    // remains.
    while (menu.actions().size() > 1) {
        QAction* item = menu.actions().back();
        menu.removeAction(item);
        if (item->parent() == &menu) delete item;
    }
    if (!location) return;
    const RemoteItemSpecConstPtr current = location->GetRemoteItemSpec();
    bool first = true;
    for (RemoteItemSpecConstPtr at = current; at; at = at->GetParent()) {
        // Only the location itself may be a file; everything above it is a folder.
        const bool notFolder = bool(!current->GetInfo()->IsFolder());  // unknown counts as a folder
        const bool isFolder = !first || !notFolder;
        menu.addAction(FolderItem(menu, at, home, isFolder, chosen));
        first = false;
    }
    QAction* host = menu.addAction(Image("network-server", QStyle::SP_DriveNetIcon),
                                   QString::fromStdString(current->GetHost()));
    host->setObjectName("hostItem");
    host->setEnabled(false);
}
