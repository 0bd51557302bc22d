#include "shortcuts/recent_connections.h"

#include "core/exception_logging.h"
#include "model/shortcut_services.h"
#include "model/transfer_window_access.h"
#include "platform/user_defaults.h"
#include "shortcuts/legacy_preferences_item.h"
#include "shortcuts/shortcut_list_conversions.h"
#include "shortcuts/storage_names.h"
#include "shortcuts/stored_list_value.h"

#include <boost/make_shared.hpp>

#include <filesystem>
#include <optional>

namespace {

using SavedData = ShortcutCollectionSavedData;
constexpr ShortcutSortOrder kStoredOrder{ShortcutCollectionPreferences::sortKey_None, false};

std::optional<Utilities::required_ptr<SavedData>>& Holder()
{
    static std::optional<Utilities::required_ptr<SavedData>> holder;
    return holder;
}


}  // namespace

platform::ValueRef RecentConnectionsToPropertyList(const ShortcutCollectionPtr& collection)
{
    std::vector<ShortcutListRecords::Shortcut> records;
    records.reserve(collection->Count());
    for (uint32_t index = 0; index < collection->Count(); ++index) {
        records.push_back(ShortcutRecord(*collection->Get(index, kStoredOrder)));
    }
    Utilities::serialization::plist_oarchive archive(Utilities::serialization::rep_Array);
    archive << boost::serialization::make_nvp("Shortcuts", records);
    return archive.GetPropertyList();
}

ShortcutCollectionSavedDataPtr ShortcutCollectionSavedData::FromRecentConnectionsCFPreferences(
    const std::string& key, const std::string& domain)
{
    platform::UserDefaults& defaults = platform::UserDefaults::Domain(domain);
    // A domain file that does not read leaves what is in memory.
    (void)defaults.synchronize();
    const platform::ValueRef value = defaults.copyValue(key);
    if (!value) return {};
    const Contents contents = FromBuiltInPropertyList(value);
    return boost::make_shared<SavedData>(format_RecentConnectionsCFPreferences, key, domain, contents.first,
                                         contents.second);
}

ShortcutCollectionSavedDataPtr ShortcutCollectionSavedData::SaveRecentConnectionsToCFPreferences(
    const ShortcutCollectionPtr& collection, const std::string& key, const std::string& domain)
{
    // The entries hold no passwords: nothing goes to the keyring.
    StoreListValue(key, domain, RecentConnectionsToPropertyList(collection));
    return boost::make_shared<SavedData>(format_RecentConnectionsCFPreferences, key, domain, collection,
                                         boost::make_shared<ShortcutCollectionPreferences>());
}

Utilities::required_ptr<ShortcutCollectionSavedData> RecentConnectionsFromUserPreferences()
{
    const std::string domain = kRecentConnectionsDomain;
    ShortcutCollectionSavedDataPtr found;
    try {
        found = SavedData::FromRecentConnectionsCFPreferences(kRecentConnectionsKey, domain);
        if (!found) found = SavedData::FromRecentConnectionsCFPreferences(kEarlierRecentConnectionsKey, domain);
    } catch (...) {
        LogCurrentException();
    }
    if (!found) {
        if (const auto legacy = LegacyPreferencesItem(kLegacyPreferencesFileName)) {
            try {
                found = SavedData::FromRecentConnectionsPreferencesFile(Utilities::FileRef(legacy->string(), true));
            } catch (...) {
                LogCurrentException();
            }
        }
    }
    const ShortcutCollectionPtr collection = found ? found->GetCollection() : boost::make_shared<ShortcutCollection>("");
    const ShortcutCollectionPreferencesPtr preferences =
        found ? found->GetPreferences() : boost::make_shared<ShortcutCollectionPreferences>();
    return boost::make_shared<SavedData>(SavedData::format_RecentConnectionsCFPreferences, kRecentConnectionsKey,
                                         domain, collection, preferences);
}

Utilities::required_ptr<ShortcutCollectionSavedData> LoadRecentConnections()
{
    Utilities::required_ptr<SavedData> data = RecentConnectionsFromUserPreferences();
    RefreshRecentConnections(data->GetCollection());
    return data;
}

Utilities::required_ptr<ShortcutCollectionSavedData> RecentConnectionsSavedData()
{
    // A loader that throws leaves the holder empty: the next use tries again.
    if (!Holder()) Holder() = LoadRecentConnections();
    return *Holder();
}

void ForgetRecentConnections()
{
    Holder().reset();
}

ShortcutCollectionPtr GetRecentConnections()
{
    return RecentConnectionsSavedData()->GetCollection();
}

void AddRecentConnection(TransferWindow* window)
{
    const ItemAccessSpecPtr spec = Deprecated::ItemAccessSpecForTransferWindowLocation(window, includePassword_No, false);
    const Utilities::required_ptr<SavedData> data = RecentConnectionsSavedData();
    data->GetCollection()->Insert(0, boost::make_shared<Shortcut>(spec, NewShortcutID()));
    SaveRecentConnections();
}

void ClearRecentConnections()
{
    const Utilities::required_ptr<SavedData> data = RecentConnectionsSavedData();
    data->GetCollection()->Clear();
    data->Save();
}

void SaveRecentConnections()
{
    const Utilities::required_ptr<SavedData> data = RecentConnectionsSavedData();
    RefreshRecentConnections(data->GetCollection());
    data->Save();
}
