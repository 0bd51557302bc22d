// The legacy shortcut files a user may open (the tab-separated list and the
// bookmark file), the shortcut clipboard data and another client's archived
// favorites: nothing may crash, hang or read outside the input; a damaged
// file fails as a whole; clipboard data longer than one record is never
// accepted. The first byte picks the reader.
#include "fuzz/fuzz_support.h"

#include "core/error.h"
#include "core/throw_with_backtrace.h"
#include "shortcuts/shortcut_collection_saved_data.h"
#include "shortcuts/favorite_collection.h"
#include "shortcuts/shortcut_conversions.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Every shortcut read holds an address that the parser accepts again.
void CheckList(const ShortcutCollectionSavedDataPtr& read)
{
    const ShortcutCollectionPtr list = read->GetCollection();
    for (uint32_t index = 0; index < list->Count(); ++index) {
        const auto location =
            list->Get(index, {ShortcutCollectionPreferences::sortKey_None, false})->GetConstItemAccessSpec()->GetRemoteItemSpec();
        const std::string url = location->GetURLString(Utilities::encodingUTF8, true, false);
        if (!RemoteItemSpec::FromURL(url, Utilities::encodingsUTF8OrMacRoman, {}, {})) {
            fuzz_support::Fail("shortcut address", url);
        }
    }
}

void ReadFile(const std::vector<uint8_t>& input, bool bookmarks)
{
    const std::string path = fuzz_support::PrivateHome() + "/shortcut-file";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size()));
    }
    try {
        const Utilities::FileRef file(path, false);
        CheckList(bookmarks ? ShortcutCollectionSavedData::FromAnarchieBookmarkFile(file)
                            : ShortcutCollectionSavedData::FromLudraShortcutListFile(file));
    } catch (const Error&) {
        // A damaged file.
    }
}

void ReadClipboard(const std::vector<uint8_t>& input)
{
    try {
        ShortcutForPasteboardItem(input.data(), input.size());
        if (input.size() > kCodedURLMaxSize) fuzz_support::Fail("clipboard", "more than one record accepted");
    } catch (const Error&) {
        // Not one whole record, or an address that does not parse.
    }
}

void ReadList(const std::vector<uint8_t>& input)
{
    ReadFile(input, false);
}

void ReadBookmarkFile(const std::vector<uint8_t>& input)
{
    ReadFile(input, true);
}

// A keyed archive of favorites, in either property-list form: references
// out of range, cycles and deep nesting fail the whole archive.
void ReadFavorites(const std::vector<uint8_t>& input)
{
    static const platform::KeyedArchiveClasses classes = [] {
        platform::KeyedArchiveClasses favorites;
        AddFavoriteClasses(favorites);
        return favorites;
    }();
    const platform::KeyedArchiveResult result = platform::UnarchiveObject(
        std::string_view(reinterpret_cast<const char*>(input.data()), input.size()), classes);
    if (!result && result.object) fuzz_support::Fail("favorites", "an object from a failed archive");
    if (const auto* item = dynamic_cast<const FavoriteItem*>(result.object.get())) {
        if (!item->dictionary()) fuzz_support::Fail("favorites", "no dictionary");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::UsePrivateHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScopedExceptionLoggingSuppression quiet;
    fuzz_support::DispatchOnFirstByte(data, size, {ReadList, ReadBookmarkFile, ReadClipboard, ReadFavorites});
    return 0;
}
