// Where the user's own shortcut list is kept, and the reading of one stored
// shortcut entry on its own.
#pragma once

#include "platform/value.h"
#include "shortcuts/shortcut.h"

// The domain of the user's list, its key and the key of earlier versions.
inline constexpr const char* kShortcutsDomain = "com.ludralabs.Ludra.Shortcuts";
inline constexpr const char* kUserShortcutsKey = "Shortcuts v2";
inline constexpr const char* kEarlierUserShortcutsKey = "Shortcuts";
// The key of the built-in list in the application's information dictionary.
inline constexpr const char* kBuiltInShortcutsKey = "com.ludralabs.DefaultShortcuts";

// One shortcut dictionary of a stored list; throws when it does not read.
Utilities::required_ptr<Shortcut> ShortcutFromStoredEntry(const platform::ValueRef& entry);
