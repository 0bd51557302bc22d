// A transfer window's title: the folder it shows and the server, where a
// saved shortcut leading to that folder or one above it names the server.
#pragma once

#include "model/remote_item_spec.h"
#include "shortcuts/shortcut.h"

#include <vector>

struct TransferWindow;
class ShortcutsWindowServices;

// The shortcut of the collection (walked in stored order) whose folder,
// resolved on this window's server, is the nearest at or above the
// location: host, user, port, protocol and security must be the same.
// Empty when none is, or when "TransferWindowShowNearestShortcut" is off.
// Lets the access-spec builder's exceptions through.
ShortcutPtr FindShortcutForTransferWindow(TransferWindow* tw, ShortcutsWindowServices& shortcuts,
                                          const RemoteItemSpecConstPtr& location);

// The shortcut of the collection (walked in stored order) whose location is
// the nearest folder at or above the location, compared as they stand
// (protocol, host, port, user, security and path); the first stored of
// equal ones. Empty when none is, or when "TransferWindowShowNearestShortcut"
// is off. `exactMatch`, when given, becomes true when the shortcut's location
// is the location itself; it is never set false.
ShortcutPtr FindNearestShortcutIn(const std::vector<ShortcutPtr>& shortcuts, const RemoteItemSpec& location,
                                  bool* exactMatch = nullptr);

// Installs the nearest-shortcut services of the recent connections' titles:
// the nearest shortcut of the default shortcuts window's collection.
void InstallShortcutsWindowNearestShortcut();

// Recomputes the title and the folder icon of the window's path button;
// nothing for a window without controller, protocol engine or id. Never
// throws: a failure is logged and the title stays as it was.
void UpdateTransferWindowTitleAndIcon(TransferWindow* tw);

// The same for every window of the table (after the shortcut list changed).
void UpdateAllTransferWindowTitles();
