// Drops onto a shortcut list: dragged shortcut records, remote items,
// bookmark files ('AURL') and server or web addresses add shortcuts to the
// list; local files dropped on one shortcut upload into its location.
//
// Use: classify a drag once, when it enters (ClassifyShortcutListDrag);
// validate each move with the result; accept the drop with it.
#pragma once

#include "model/remote_item_spec.h"
#include "ui/shortcuts/bookmark_window.h"

#include <QByteArray>
#include <Qt>

#include <filesystem>
#include <vector>

class QMimeData;

// What one drag carries, each item given its kind.
struct ShortcutListDrag {
    // The shortcut records, back to back; `remoteItems` when they came
    // under the remote-item type.
    QByteArray records;
    size_t recordCount = 0;
    bool remoteItems = false;
    std::vector<std::filesystem::path> bookmarkFiles;
    std::vector<std::filesystem::path> localFiles;
    // Addresses of the dragged URLs or text that lead to a server location.
    std::vector<RemoteItemSpecConstPtr> locations;

    size_t shortcutCount() const { return recordCount + bookmarkFiles.size() + locations.size(); }
};

ShortcutListDrag ClassifyShortcutListDrag(const QMimeData& data);

// Where a drop lands: on a row, between rows (above `row`) or, with row -1
// and `on`, on the list as a whole.
struct ShortcutListDropTarget {
    int row = -1;
    bool on = true;
};

struct ShortcutListDropAnswer {
    Qt::DropAction operation = Qt::IgnoreAction;
    bool localFileDrop = false;
    // The whole list is the target, whatever row the pointer is over.
    bool wholeList = false;
};

// Local files on a shortcut not known to be a file: copy (uploaded into
// it); on a file shortcut, between rows or on the list: refused. Remote
// items: link; other shortcuts: move; both onto the whole list.
ShortcutListDropAnswer ValidateShortcutListDrop(BookmarkWindow* window, const ShortcutListDrag& drag,
                                                ShortcutListDropTarget target);

// Adds the dragged shortcuts to the end of the list and saves it once, or
// uploads the local files in descending name order into the target row's
// location. False for a drop validation refuses. A local-file drop raises
// OSError: -1857 when no dropped file can be read, else the engine's code.
bool AcceptShortcutListDrop(BookmarkWindow* window, const ShortcutListDrag& drag, ShortcutListDropTarget target);
