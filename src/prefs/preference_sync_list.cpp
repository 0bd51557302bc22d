/*
 * Edits an application's list of unsynced keys by reading the array, building a changed copy and
 * writing the whole array back.
 */
#include "prefs/preference_sync_list.h"

#include "platform/user_defaults.h"

void ExcludePreferenceKeyFromSync(const std::string& key, const std::string& applicationID)
{
    auto& domain = platform::UserDefaults::Domain(applicationID);
    auto list = platform::As<platform::Array>(domain.copyValue(kExcludeSyncKeysKey));
    // The builder starts from the entries already there, so whatever the scan below passes over,
    // non-string entries included, stays in the list.
    platform::ArrayBuilder entries = list ? platform::ArrayBuilder(list) : platform::ArrayBuilder();
    if (list) {
        for (const auto& entry : *list) {
            auto text = platform::As<platform::String>(entry);
            if (text && text->utf8() == key) return;  // already listed
        }
    }
    auto entry = platform::String::Create(key);
    if (!entry) return;  // keys are UTF-8 constants; a key that is not cannot be listed
    entries.append(entry);
    domain.setValue(kExcludeSyncKeysKey, entries.build());
}

void IncludePreferenceKeyInSync(const std::string& key, const std::string& applicationID)
{
    auto& domain = platform::UserDefaults::Domain(applicationID);
    auto list = platform::As<platform::Array>(domain.copyValue(kExcludeSyncKeysKey));
    if (!list) return;
    platform::ArrayBuilder kept;
    bool changed = false;
    for (const auto& entry : *list) {
        auto text = platform::As<platform::String>(entry);
        // A non-string entry counts as a change, so the list is rewritten even when the key was
        // not in it.
        if (!text || text->utf8() == key) {
            changed = true;
            continue;
        }
        kept.append(entry);
    }
    // Dropping the last entry stores an empty array; the value itself stays.
    if (changed) domain.setValue(kExcludeSyncKeysKey, kept.build());
}
