// The one default shortcuts window of a run: made on first use and kept,
// filled with the user's default shortcuts (the file "DefaultShortcutsFile"
// names, else the list in the user defaults), read again when that file is
// changed by another program.
#pragma once

#include "shortcuts/shortcut_collection_saved_data.h"
#include "ui/shortcuts/bookmark_window.h"

#include <cstdint>

// Makes the window on the first call.
BookmarkWindow* GetDefaultShortcutsWindow();
// Null while it has not been made.
BookmarkWindow* DefaultShortcutsWindowIfMade();
int32_t PreloadDefaultShortcutsWindow();

// Never empty; a failure of the last fallback raises.
ShortcutCollectionSavedDataPtr LoadDefaultShortcuts();
// 0, or the status of the failure (the window's list then unchanged).
int32_t ReloadDefaultShortcuts(BookmarkWindow* window);
// Reads the file again when it is no longer the one last loaded, found
// unreadable (and reported) or saved here (modification time in
// nanoseconds, size, inode), unless the window holds edits its last save
// could not store.
void ReloadDefaultShortcutsIfChanged();
bool IsDefaultShortcutsWindowVisible();
bool IsDefaultShortcutsWindowMiniaturized();

// Records the stored file's state after the window saved it, so that our
// own saves never read it again.
void NoteDefaultShortcutsStored(const ShortcutCollectionSavedData& savedData);

// The shortcut windows for the application frame, and the default window's
// list for the engine.
void InstallShortcutWindows();
