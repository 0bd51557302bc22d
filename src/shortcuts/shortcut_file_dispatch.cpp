// A shortcut file the user opens: told apart by its Finder type first, then by
// its name's extension, and handed to the reader of its form.
#include "shortcuts/shortcut_collection_saved_data.h"

#include "core/error.h"
#include "core/localized_string.h"
#include "core/throw_with_backtrace.h"
#include "platform/property_list.h"
#include "shortcuts/storage_names.h"
#include "system/name_extensions.h"

#include <boost/format.hpp>
#include <boost/make_shared.hpp>

namespace {

constexpr OSType kBookmarkFileType = 0x4155524C;      // 'AURL'
constexpr OSType kLegacyListFileType = 0x4C4C5354;    // 'LLST'
constexpr OSType kBookmarkListFileType = 0x414C5354;  // 'ALST'
constexpr int32_t kNotAPropertyList = -31000;

// The current key of the user's list first, then the earlier one.
const char* const kListKeys[] = {kUserShortcutsKey, kEarlierUserShortcutsKey};

[[noreturn]] void ThrowNoListInPreferences(const Utilities::FileRef& file)
{
    ThrowWithBacktrace(Error(
        (boost::format(LocalizedString("the preferences file \"%1%\" holds no shortcut list",
                                       "Preferences file without a shortcut list error; %1% the file's name")) %
         file.GetDisplayName())
            .str(),
        LocalizedString("Open a shortcut list file or a preferences file that holds one.",
                        "Preferences file without a shortcut list explanation")));
}

}  // namespace

ShortcutCollectionSavedDataPtr ShortcutCollectionSavedData::FromFile(Utilities::FileRef file)
{
    // The Finder type decides before the name.
    switch (file.GetType()) {
    case kBookmarkFileType: return FromAnarchieBookmarkFile(file);
    case kLegacyListFileType: return FromLudraShortcutListFile(file);
    case kBookmarkListFileType: return FromAnarchieBookmarkListFile(file);
    default: break;
    }
    if (Utilities::GetNameExtension(file.GetName()) == "plist") return FromOldPreferencesFile(file);
    return FromPropertyListFile(file);
}

ShortcutCollectionSavedDataPtr ShortcutCollectionSavedData::FromOldPreferencesFile(Utilities::FileRef file)
{
    const platform::PropertyListResult read = platform::ReadPropertyListFile(file.GetPath());
    if (!read) ThrowWithBacktrace(OSError(kNotAPropertyList));
    const platform::DictionaryRef top = platform::As<platform::Dictionary>(read.value);
    if (!top) ThrowNoListInPreferences(file);
    for (const char* key : kListKeys) {
        if (const platform::ValueRef list = top->find(key)) {
            const Contents contents = FromPropertyList(list);
            return boost::make_shared<ShortcutCollectionSavedData>(format_PreferencesFile, file, contents.first,
                                                                   contents.second);
        }
    }
    ThrowNoListInPreferences(file);
}

ShortcutCollectionSavedDataPtr ShortcutCollectionSavedData::FromAnarchieBookmarkListFile(Utilities::FileRef)
{
    // Never opened: the form is not known well enough to read it safely.
    ThrowWithBacktrace(Error(LocalizedString("this kind of bookmark list is not supported",
                                             "Bookmark list file of another client error"),
                             LocalizedString("Open the bookmarks one by one, or a shortcut list file.",
                                             "Bookmark list file of another client explanation")));
}
