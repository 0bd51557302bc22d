// The legacy shortcut files a user may open (the tab-separated list and the
// bookmark file) and the shortcut clipboard data: nothing may crash, hang or
// read outside the input; a damaged file fails as a whole; clipboard data
// longer than one record is never accepted. The first byte picks the reader.
#include "fuzz/fuzz_support.h"

#include "core/error.h"
#include "core/throw_with_backtrace.h"
#include "shortcuts/shortcut_collection_saved_data.h"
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::UsePrivateHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScopedExceptionLoggingSuppression quiet;
    fuzz_support::DispatchOnFirstByte(data, size, {ReadList, ReadBookmarkFile, ReadClipboard});
    return 0;
}
