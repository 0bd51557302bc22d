// The commands of a shortcut list window that change the list itself or
// move shortcuts through the clipboard: cut, the three copies, paste,
// delete (also with the remote items the shortcuts name), duplicate, new
// and edit. Each change ends with markDirty: the default shortcuts window
// saves at once, a document window marks itself changed.
//
// The delete sheets keep the shortcuts they were shown for: their answer
// removes exactly those (any the list no longer holds are skipped) and
// hands only those to the engine's delete, however the list changed
// meanwhile. An edited shortcut replaces the one it was made from, found
// again once the editor returns; when that one is gone, it is appended.
#pragma once

#include "ui/shortcuts/bookmark_window.h"

#include <QString>

class QMessageBox;
class QObject;
class ShortcutListWindowController;

namespace ShortcutEditingCommands {

// The sender's rows (a menu item's, else the table's selected ones).
void cut(ShortcutListWindowController& window, const QObject* sender);
void copy(ShortcutListWindowController& window, const QObject* sender);
void copyAlternative(ShortcutListWindowController& window, const QObject* sender);
void copyLudraAddress(ShortcutListWindowController& window, const QObject* sender);
void cutOrCopy(ShortcutListWindowController& window, const QObject* sender, bool cut, bool preferWebURLs);

// Whether the clipboard holds shortcuts to paste.
bool canPaste();
// Appends the clipboard's shortcuts (new records with new IDs).
void paste(ShortcutListWindowController& window);

// Ask first, on a sheet; the sheet is answered through its buttons.
QMessageBox* deleteRows(ShortcutListWindowController& window, const QObject* sender);
// On the table's selected rows; falls back to deleteRows when none of
// them names a remote item.
QMessageBox* deleteSelected(ShortcutListWindowController& window, const QObject* sender);

void duplicate(ShortcutListWindowController& window, const QObject* sender);
void newShortcut(ShortcutListWindowController& window);
void editShortcut(ShortcutListWindowController& window, const QObject* sender);

}  // namespace ShortcutEditingCommands
