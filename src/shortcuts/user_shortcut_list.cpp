// The user's own shortcut list in the user defaults, with the stores of
// earlier versions and the built-ins behind it.
#include "core/assertion.h"
#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/services_alerts.h"
#include "core/throw_with_backtrace.h"
#include "platform/bundle.h"
#include "platform/system_log.h"
#include "platform/user_defaults.h"
#include "shortcuts/legacy_preferences_item.h"
#include "shortcuts/shortcut_collection_saved_data.h"
#include "shortcuts/shortcut_keychain.h"
#include "shortcuts/shortcut_list_conversions.h"
#include "shortcuts/storage_names.h"
#include "shortcuts/stored_list_value.h"
#include "shortcuts/user_shortcut_list.h"
#include "system/applications_processes.h"
#include "system/file_ref.h"

#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include <ctime>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace {

using SavedData = ShortcutCollectionSavedData;

void LogShortcuts(const std::string& text)
{
    platform::SystemLog(platform::kLogSubsystem, "shortcuts", platform::LogLevel::Error, text);
}

std::string RescueKey(const std::string& key)
{
    return (boost::format("%1%.Rescued.%2%") % key % std::time(nullptr)).str();
}

// The list with its shortcut entries taken out, which says whether the list
// itself (its name and preferences) reads.
platform::ValueRef WithoutEntries(const platform::DictionaryRef& list)
{
    const platform::DictionaryRef collection = platform::As<platform::Dictionary>(list->find("Shortcuts"));
    if (!collection) return {};
    platform::DictionaryBuilder emptied(collection);
    emptied.set("Shortcuts", platform::Array::Create());
    platform::DictionaryBuilder top(list);
    top.set("Shortcuts", emptied.build());
    return top.build();
}

std::optional<SavedData::Contents> ReadableEntries(const platform::ValueRef& value, const std::string& key,
                                                   const std::string& rescueKey)
{
    const platform::DictionaryRef list = platform::As<platform::Dictionary>(value);
    if (!list) return std::nullopt;
    const platform::ValueRef skeleton = WithoutEntries(list);
    const platform::DictionaryRef collection = platform::As<platform::Dictionary>(list->find("Shortcuts"));
    const platform::ArrayRef entries =
        collection ? platform::As<platform::Array>(collection->find("Shortcuts")) : platform::ArrayRef();
    if (!skeleton || !entries) return std::nullopt;
    SavedData::Contents contents;
    try {
        contents = SavedData::FromPropertyList(skeleton);
    } catch (const std::exception&) {
        return std::nullopt;  // the list itself is damaged, not just some entries
    }
    size_t leftOut = 0;
    for (size_t position = 0; position < entries->size(); ++position) {
        const platform::ValueRef& entry = entries->at(position);
        const platform::DictionaryRef metadata = platform::As<platform::Dictionary>(entry);
        if (position == 0 && metadata && metadata->contains("__bs_metadata")) continue;
        try {
            contents.first->Append(ShortcutFromStoredEntry(entry));
        } catch (const std::exception& failure) {
            ++leftOut;
            LogShortcuts((boost::format("shortcut %1% of \"%2%\" is left out: %3%") % (position + 1) % key %
                          failure.what())
                             .str());
        }
    }
    if (leftOut == 0) return std::nullopt;
    const std::string message =
        (boost::format(LocalizedString("%1% of your shortcuts could not be read.",
                                       "Shortcuts: alert when entries of the user's list do not read")) %
         leftOut)
            .str();
    const std::string explanation =
        (boost::format(LocalizedString("They are left out of the list. The list as it was stored is kept in the "
                                       "shortcut preferences under the key \"%1%\".",
                                       "Shortcuts: explanation of the alert for entries that do not read")) %
         rescueKey)
            .str();
    RunErrorAlert(message, explanation);
    return contents;
}


}  // namespace

Utilities::required_ptr<Shortcut> ShortcutFromStoredEntry(const platform::ValueRef& entry)
{
    Utilities::serialization::plist_iarchive archive(platform::Array::Create({entry}));
    ShortcutListRecords::Shortcut record;
    archive >> boost::serialization::make_nvp("Shortcut", record);
    return ShortcutFromRecord(record);
}

ShortcutCollectionSavedDataPtr ShortcutCollectionSavedData::FromCFPreferences(const std::string& key,
                                                                             const std::string& domain)
{
    platform::UserDefaults& defaults = platform::UserDefaults::Domain(domain);
    if (const std::error_code failure = defaults.synchronize()) {
        LogShortcuts("the shortcut preferences do not read: " + failure.message());
    }
    const platform::ValueRef value = defaults.copyValue(key);
    if (!value) return {};
    try {
        const Contents contents = FromPropertyList(value);
        return boost::make_shared<SavedData>(format_CFPreferences, key, domain, contents.first, contents.second);
    } catch (...) {
        const std::string rescueKey = RescueKey(key);
        defaults.setValue(rescueKey, value);
        // One entry that does not read no longer hides all the others.
        if (const auto contents = ReadableEntries(value, key, rescueKey)) {
            return boost::make_shared<SavedData>(format_CFPreferences, key, domain, contents->first,
                                                 contents->second);
        }
        throw;
    }
}

ShortcutCollectionSavedDataPtr ShortcutCollectionSavedData::FromBuiltIns()
{
    platform::ValueRef value;
    if (platform::Bundle* bundle = Utilities::ownBundleWithInfoKey(kBuiltInShortcutsKey)) {
        value = bundle->infoDictionary()->find(kBuiltInShortcutsKey);
    }
    const Contents contents = FromBuiltInPropertyList(value);
    return boost::make_shared<SavedData>(format_LudraBuiltins, contents.first, contents.second);
}

ShortcutCollectionSavedDataPtr ShortcutCollectionSavedData::FromUserPreferences()
{
    ShortcutCollectionSavedDataPtr found;
    try {
        found = FromCFPreferences(kUserShortcutsKey, kShortcutsDomain);
        if (!found) found = FromCFPreferences(kEarlierUserShortcutsKey, kShortcutsDomain);
    } catch (...) {
        LogCurrentException();
    }
    if (!found) {
        if (const auto legacy = LegacyPreferencesItem(kLegacyShortcutFileName)) {
            try {
                found = FromLudraShortcutListFile(Utilities::FileRef(legacy->string(), true));
            } catch (...) {
                LogCurrentException();
            }
        }
    }
    if (!found) found = FromBuiltIns();
    if (!found) AssertionFailed("shortcuts", __func__, __FILE__, __LINE__);
    return boost::make_shared<SavedData>(format_CFPreferences, kUserShortcutsKey, kShortcutsDomain,
                                         found->GetCollection(), found->GetPreferences());
}

ShortcutCollectionSavedDataPtr ShortcutCollectionSavedData::SaveToCFPreferences(
    const ShortcutCollectionPtr& collection, const ShortcutCollectionPreferencesPtr& preferences,
    const std::string& key, const std::string& domain)
{
    StoreListValue(key, domain, ToPropertyList(collection, preferences));
    StoreShortcutPasswordsInKeychain(collection);
    return boost::make_shared<SavedData>(format_CFPreferences, key, domain, collection, preferences);
}
