// The names under which the shortcut lists and the recent connections are
// stored: user-defaults keys and domains, the files of earlier versions, and
// the line breaks of their text forms. Every reader and writer of those
// stores takes its names from here.
#pragma once

#include "platform/user_defaults.h"

// The user's shortcut list: the key tried first, then the earlier one, in
// the list's own domain.
inline constexpr const char* kUserShortcutsKey = "Shortcuts v2";
inline constexpr const char* kEarlierUserShortcutsKey = "Shortcuts";
inline constexpr const char* kShortcutsDomain = "com.ludralabs.Ludra.Shortcuts";

// The recent connections, in the application's own domain.
inline constexpr const char* kRecentConnectionsKey = "Recent Connections v2";
inline constexpr const char* kEarlierRecentConnectionsKey = "Recent Connections";
inline constexpr const char* kRecentConnectionsDomain = platform::kApplicationDomain;

// Files of earlier versions in the preferences folders.
inline constexpr const char* kLegacyShortcutFileName = "Ludra Shortcuts";
inline constexpr const char* kLegacyPreferencesFileName = "Ludra Prefs";

// The characters that end a line of the legacy list and bookmark files:
// a carriage return or a line feed, each on its own.
inline constexpr const char* kLegacyLineBreakCharacters = "\r\n";
