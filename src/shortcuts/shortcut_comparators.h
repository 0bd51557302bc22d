// The orders of a shortcut list's sort keys: strict less-than tests over two
// shortcuts, each falling back to the identifiers when the keys are equal.
// Names, users, paths and host texts collate as file names do (case
// ignored, digit runs as numbers); sizes and dates put shortcuts without the
// value first; security orders by a rank of the location's protocol and
// options.
#pragma once

#include "shortcuts/shortcut.h"
#include "shortcuts/shortcut_collection_preferences.h"

#include <cstdint>
#include <string>

bool ShortcutLessByName(const ShortcutConstPtr& first, const ShortcutConstPtr& second);
bool ShortcutLessBySize(const ShortcutConstPtr& first, const ShortcutConstPtr& second);
bool ShortcutLessByModificationDate(const ShortcutConstPtr& first, const ShortcutConstPtr& second);
bool ShortcutLessByHost(const ShortcutConstPtr& first, const ShortcutConstPtr& second);
bool ShortcutLessBySecurity(const ShortcutConstPtr& first, const ShortcutConstPtr& second);
bool ShortcutLessByUser(const ShortcutConstPtr& first, const ShortcutConstPtr& second);
bool ShortcutLessByPath(const ShortcutConstPtr& first, const ShortcutConstPtr& second);

// Protection type plus 25 for SFTP, otherwise plus 5 times the
// authentication type: plain FTP 0, FTPS with TLS 20 or 23, SFTP 29.
uint32_t ShortcutSecurityRank(const ItemAccessSpec& spec);

// The host, with ":" and the port when it is not the protocol's default.
std::string ShortcutHostText(const RemoteItemSpec& location);

// The text that a text key (name, host, user, path) collates; the sort of a
// whole list collates each text once (its sort key) and orders by those
// keys, then the identifiers, as the comparators order. Null for the other
// keys.
using ShortcutSortText = std::string (*)(const Shortcut&);
ShortcutSortText ShortcutSortTextForKey(ShortcutCollectionPreferences::ESortKey key);

// Over the shortcuts themselves, for sorting without copying pointers.
using ShortcutComparator = bool (*)(const Shortcut&, const Shortcut&);
// The comparator of a sort key; nullptr for a key that has none (0 included).
ShortcutComparator ShortcutComparatorForKey(ShortcutCollectionPreferences::ESortKey key);
