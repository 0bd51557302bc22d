// The servers the user reached last, one entry per server, most recent
// first: each entry a shortcut to the folder last shown there, named with a
// title for the recent-connections menu. The list lives in the application's
// user defaults under "Recent Connections v2"; it is loaded on first use
// (from the keys and files of earlier versions when the current key is
// missing) and saved at every change.
//
// The engine calls AddRecentConnection after it has shown a folder listing;
// the recent-connections menu reads GetRecentConnections and can clear it.
#pragma once

#include "platform/value.h"
#include "shortcuts/shortcut_collection.h"
#include "shortcuts/shortcut_collection_saved_data.h"
#include "shortcuts/storage_names.h"

struct TransferWindow;


ShortcutCollectionPtr GetRecentConnections();
// The folder the window shows, at the top of the list, then saved. Raises
// when the window shows no folder or the list cannot be saved; the entry
// stays in the list then.
void AddRecentConnection(TransferWindow* window);
void ClearRecentConnections();
// Refreshes the list and saves it.
void SaveRecentConnections();
// One entry per server (its most recent place; the older shortcut, and so
// its identifier, when the folder is the same), at most
// "MaxRecentConnections" of them; then every title anew.
void RefreshRecentConnections(const ShortcutCollectionPtr& collection);

// The list's saved data, loaded on first use.
Utilities::required_ptr<ShortcutCollectionSavedData> RecentConnectionsSavedData();
// The stored list, refreshed (not saved).
Utilities::required_ptr<ShortcutCollectionSavedData> LoadRecentConnections();
// From the first store that has a list; an empty list when none has.
Utilities::required_ptr<ShortcutCollectionSavedData> RecentConnectionsFromUserPreferences();
// The stored value: an array holding the array of shortcut dictionaries.
platform::ValueRef RecentConnectionsToPropertyList(const ShortcutCollectionPtr& collection);

// Forgets the loaded list, so that the next use loads it again (as a new
// run of the program would).
void ForgetRecentConnections();
