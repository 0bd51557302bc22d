// Where the user's own shortcut list is kept, and the reading of one stored
// shortcut entry on its own.
#pragma once

#include "platform/value.h"
#include "shortcuts/shortcut.h"
#include "shortcuts/storage_names.h"

// The key of the built-in list in the application's information dictionary.
inline constexpr const char* kBuiltInShortcutsKey = "com.ludralabs.DefaultShortcuts";

// One shortcut dictionary of a stored list; throws when it does not read.
Utilities::required_ptr<Shortcut> ShortcutFromStoredEntry(const platform::ValueRef& entry);
