// The property-list form of a shortcut list, and the list files that hold it.
#include "core/assertion.h"
#include "core/error.h"
#include "core/throw_with_backtrace.h"
#include "platform/property_list.h"
#include "platform/system_log.h"
#include "shortcuts/shortcut_collection_saved_data.h"
#include "shortcuts/shortcut_keychain.h"
#include "shortcuts/shortcut_list_conversions.h"
#include "shortcuts/shortcut_list_records.h"
#include "system/application_lookup.h"
#include "system/temporary_items.h"

#include <boost/make_shared.hpp>

#include <fstream>
#include <stdexcept>

namespace {

using namespace ShortcutListRecords;
using Utilities::serialization::plist_iarchive;
using Utilities::serialization::plist_oarchive;
using Utilities::serialization::rep_Dictionary;

constexpr int32_t kNotAPropertyList = -31000;
// Raised when the file reads as a property list but its content does not read as a shortcut list.
constexpr int32_t kNotAShortcutList = -31001;
constexpr int32_t kIOError = -36;
// FromFile has no case for this type, so a file saved here falls through to the test of its name's
// extension.
constexpr OSType kListFileType = 0x4C4C5358;  // 'LLSX'

// Keeps the order of the records. One record that does not convert throws, so the whole list fails
// rather than coming back with an entry missing.
std::vector<Utilities::required_ptr<::Shortcut>> ShortcutsOfRecords(const std::vector<ShortcutListRecords::Shortcut>& records)
{
    std::vector<Utilities::required_ptr<::Shortcut>> shortcuts;
    shortcuts.reserve(records.size());
    for (const auto& record : records) shortcuts.push_back(ShortcutFromRecord(record));
    return shortcuts;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closed before the check because closing flushes the last buffered bytes, and a full disk may
    // show only then. A failed open is caught by the same check.
    out.close();
    if (!out) ThrowWithBacktrace(OSError(kIOError));
}

// The list written beside the file with its Finder codes and renamed over
// it, so that a failure leaves the old file whole; then the passwords.
void WriteListFile(const ShortcutCollectionPtr& collection, const ShortcutCollectionPreferencesPtr& preferences,
                   Utilities::FileRef& file)
{
    // The list becomes bytes in memory first, so a failure to convert it happens before any
    // temporary file is made.
    const platform::ValueRef list = ShortcutCollectionSavedData::ToPropertyList(collection, preferences);
    const auto bytes = platform::WritePropertyList(*list, platform::PropertyListFormat::Binary);
    if (!bytes) ThrowWithBacktrace(std::runtime_error("The shortcut list cannot be written as a property list"));
    Utilities::TemporaryFile temporary("Shortcuts", file);
    WriteBytes(temporary.Get().GetPath(), *bytes);
    temporary.Get().SetCreatorAndType(Utilities::kLudraSignature, kListFileType);
    file.ReplaceWith(temporary.Get());
    // Reached only after the replacement succeeded; on an earlier throw the temporary object has
    // not let go of its file.
    temporary.Release();
    // The records leave passwords out, so they are taken from the collection here. An exception
    // from this call therefore reaches the caller with the new list already in place.
    StoreShortcutPasswordsInKeychain(collection);
}

}  // namespace

// Copies the shortcuts into plain records and archives them under the two names that
// FromPropertyList reads. Both pointers must be set: the assertion can be compiled out, and they
// are dereferenced right after it.
platform::ValueRef ShortcutCollectionSavedData::ToPropertyList(const ShortcutCollectionPtr& collection,
                                                              const ShortcutCollectionPreferencesPtr& preferences)
{
    BOOST_ASSERT(collection && preferences);
    const ListPreferences listPreferences{preferences->IsDefault()};
    Collection record{collection->GetName(), {}};
    record.shortcuts.reserve(collection->Count());
    for (uint32_t index = 0; index < collection->Count(); ++index) {
        // Fetched without a sort key, so the file keeps the stored order whatever order a window
        // shows.
        record.shortcuts.push_back(ShortcutRecord(*collection->Get(index, {ShortcutCollectionPreferences::sortKey_None, false})));
    }
    plist_oarchive archive(rep_Dictionary);
    archive << make_nvp("Preferences", listPreferences);
    archive << make_nvp("Shortcuts", record);
    return archive.GetPropertyList();
}

// Reads the preferences and the list into records, then builds the live objects from them. A
// standard exception on the way, including one from converting a single shortcut, ends as
// kNotAShortcutList, so callers get one code for content that does not read. The null check stands
// outside the try and is not turned into that code.
ShortcutCollectionSavedData::Contents ShortcutCollectionSavedData::FromPropertyList(
    const platform::ValueRef& propertyList)
{
    if (!propertyList) AssertionFailed("inPropertyList", __func__, __FILE__, __LINE__);
    try {
        plist_iarchive archive(propertyList);
        ListPreferences listPreferences;
        archive >> make_nvp("Preferences", listPreferences);
        Collection record;
        archive >> make_nvp("Shortcuts", record);
        auto preferences = boost::make_shared<ShortcutCollectionPreferences>();
        preferences->SetDefault(listPreferences.isDefault);
        auto collection = boost::make_shared<ShortcutCollection>(ShortcutsOfRecords(record.shortcuts), record.name);
        return {collection, preferences};
    } catch (const std::exception& failure) {
        // The reason is logged here because the error thrown next carries only the code.
        platform::SystemLog(platform::kLogSubsystem, "shortcuts", platform::LogLevel::Error,
                            std::string("a shortcut list does not read: ") + failure.what());
        ThrowWithBacktrace(OSError(kNotAShortcutList));
    }
}

// Reads the form that holds bare records without a list name or preferences, so the collection is
// named "" and the preferences are newly made. Unlike FromPropertyList it has no catch: a failure
// reaches the caller as it was raised.
ShortcutCollectionSavedData::Contents ShortcutCollectionSavedData::FromBuiltInPropertyList(
    const platform::ValueRef& propertyList)
{
    if (!propertyList) AssertionFailed("inPropertyList", __func__, __FILE__, __LINE__);
    plist_iarchive archive(propertyList);
    std::vector<ShortcutListRecords::Shortcut> records;
    archive >> make_nvp("Shortcuts", records);
    return {boost::make_shared<ShortcutCollection>(ShortcutsOfRecords(records), ""),
            boost::make_shared<ShortcutCollectionPreferences>()};
}

// FromFile comes here when neither the Finder type nor the "plist" extension chose another reader,
// so a file of any kind may arrive. One that is no property list gives -31000; one that is, but
// holds no readable list, gives -31001.
ShortcutCollectionSavedDataPtr ShortcutCollectionSavedData::FromPropertyListFile(const Utilities::FileRef& file)
{
    const platform::PropertyListResult read = platform::ReadPropertyListFile(file.GetPath());
    if (!read) ThrowWithBacktrace(OSError(kNotAPropertyList));
    const Contents contents = FromPropertyList(read.value);
    return boost::make_shared<ShortcutCollectionSavedData>(format_LudraShortcutListXMLFile, file, contents.first,
                                                           contents.second);
}

// The result is built from the collection and preferences just written, not from a second read of
// the file. If storing a password raises, no saved data is returned although the file has been
// replaced.
ShortcutCollectionSavedDataPtr ShortcutCollectionSavedData::SaveToPropertyListFile(
    const ShortcutCollectionPtr& collection, const ShortcutCollectionPreferencesPtr& preferences,
    Utilities::FileRef file)
{
    WriteListFile(collection, preferences, file);
    return boost::make_shared<ShortcutCollectionSavedData>(format_LudraShortcutListXMLFile, file, collection,
                                                           preferences);
}

// Writes exactly as SaveToPropertyListFile does, for a caller such as ShortcutListModel::saveTo
// that keeps its own saved data.
void SaveShortcutListFile(const ShortcutCollectionPtr& collection, const ShortcutCollectionPreferencesPtr& preferences,
                          Utilities::FileRef file)
{
    WriteListFile(collection, preferences, file);
}
