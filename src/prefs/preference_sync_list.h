// The domain's list of keys that the system's preference syncing leaves
// alone ("com.apple.PreferenceSync.ExcludeSyncKeys", an array of strings).
// Neither edit synchronises the domain; it reaches the disk with the next
// synchronisation.
#pragma once

#include <string>

inline constexpr const char* kExcludeSyncKeysKey = "com.apple.PreferenceSync.ExcludeSyncKeys";

// Adds the key to the list unless a string entry already equals it; starts a
// new list when there is none (or the value is not an array).
void ExcludePreferenceKeyFromSync(const std::string& key, const std::string& applicationID);
// Rewrites the list without the key and without entries that are not
// strings, only when that changes it; writes nothing when there is no list.
void IncludePreferenceKeyInSync(const std::string& key, const std::string& applicationID);
