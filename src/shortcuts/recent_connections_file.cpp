// The recent connections of earlier versions: 'PREF' resources of a
// "Ludra Prefs" file holding packed address records.
#include "core/error.h"
#include "core/throw_with_backtrace.h"
#include "model/coded_url.h"
#include "shortcuts/shortcut_collection_saved_data.h"
#include "shortcuts/shortcut_from_coded_url.h"
#include "system/fork.h"
#include "system/resource_file.h"
#include "system/resource_map.h"

#include <boost/make_shared.hpp>

namespace {

constexpr uint32_t kPreferencesResourceType = 0x50524546;  // 'PREF'
constexpr int16_t kRecentConnectionsResource = 1005;
constexpr int16_t kOlderRecentConnectionsResource = 75;

}  // namespace

ShortcutCollectionSavedDataPtr ShortcutCollectionSavedData::FromRecentConnectionsPreferencesFile(
    const Utilities::FileRef& file)
{
    const Utilities::ResourceFile resources(Utilities::fsRdPerm, false, file);
    auto bytes = Utilities::FindResource(kPreferencesResourceType, kRecentConnectionsResource, true);
    if (!bytes) bytes = Utilities::FindResource(kPreferencesResourceType, kOlderRecentConnectionsResource, true);
    if (!bytes) return {};
    CodedURLList records;
    if (const int16_t status = records.ReadFromBytes(bytes->data(), bytes->size())) ThrowWithBacktrace(OSError(status));
    auto collection = boost::make_shared<ShortcutCollection>("");
    for (int32_t position = 1; position <= records.Count(); ++position) {
        CodedURL record;
        if (records.Get(position, record)) collection->Append(ShortcutFromCodedURL(record));
    }
    return boost::make_shared<ShortcutCollectionSavedData>(format_RecentConnectionsPreferencesFile, file, collection,
                                                           boost::make_shared<ShortcutCollectionPreferences>());
}
