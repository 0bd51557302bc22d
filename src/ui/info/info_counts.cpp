/*
 * Counts a selection by kind and puts such counts into words. CountSelection fills the counts and
 * the size; FilesFoldersEtc turns each count that is not zero into a phrase through
 * LocalizedCountFormat and joins the phrases with a translated pattern. Both text functions format
 * through LenientFormat.
 */
#include "ui/info/info_counts.h"

#include "core/assertion.h"
#include "core/localized_string.h"

boost::format LenientFormat(const std::string& text)
{
    boost::format format(text);
    // The exclusive or clears the two argument-count bits, which are set in the full mask. A
    // malformed text still throws, because the constructor has already parsed it under the default
    // mask.
    format.exceptions(boost::io::all_error_bits ^ (boost::io::too_many_args_bit | boost::io::too_few_args_bit));
    return format;
}

std::string LocalizedCountFormat(const std::string& key, uint64_t count)
{
    // Every placeholder after the first survives as written, so that the
    // looked-up text still holds it.
    boost::format keyed = LenientFormat(key);
    // With the key "%1% of %2%" and a count of 1, this and the loop below give "1 of %2%" as the
    // text to look up.
    keyed % count;
    bool fedPlaceholders = false;
    for (int n = 2; keyed.remaining_args() > 0; ++n) {
        keyed % ("%" + std::to_string(n) + "%");
        fedPlaceholders = true;
    }
    if (const std::optional<std::string> entry = TryLocalizedString(keyed.str())) {
        boost::format special = LenientFormat(*entry);
        if (fedPlaceholders) special % "";
        return special.str();
    }
    // With "%1% files" and 5, and no entry for "5 files", the localisation of the key itself is
    // formatted.
    boost::format general = LenientFormat(LocalizedStringForKey(key));
    general % count;
    return general.str();
}

std::string FilesFoldersEtc(uint64_t files, uint64_t folders, uint64_t aliases, uint64_t total)
{
    // The total must be at least the sum of the other three, or the unsigned difference wraps to a
    // huge count. Of 10 items, 5 files and 2 folders leave 3 others.
    const uint64_t others = total - (files + folders + aliases);
    std::vector<std::string> parts;
    if (files != 0)
        parts.push_back(LocalizedCountFormat(
            UnlocalizedString("%1% files", "Info window: General/Contents, number of files; %1% = file count"), files));
    if (folders != 0)
        parts.push_back(LocalizedCountFormat(
            UnlocalizedString("%1% folders", "Info window: General/Contents, number of folders; %1% = folder count"),
            folders));
    if (aliases != 0)
        parts.push_back(LocalizedCountFormat(
            UnlocalizedString("%1% aliases", "Info window: General/Contents, number of aliases; %1% = alias count"),
            aliases));
    if (others != 0)
        parts.push_back(LocalizedCountFormat(
            UnlocalizedString("%1% other items",
                              "Info window: General/Contents, number of other items; %1% = other item count"),
            others));
    // The pattern depends on the number of phrases, not on their kinds: with no files, 2 folders
    // and 3 others, the folder phrase fills %1% and the others phrase %2%.
    switch (parts.size()) {
    case 1:
        return parts[0];
    case 2:
        return (LenientFormat(LocalizedString("%1% and %2%",
                                       "Info window: General/size, description of items; %1% = file count string "
                                       "(e.g., 5 files), %2% = folder count string (e.g., 10 folders)")) %
                parts[0] % parts[1])
            .str();
    case 3:
        return (LenientFormat(LocalizedString("%1%, %2%, and %3%",
                                       "Info window: General/size, description of items; %1% = file count string "
                                       "(e.g., 5 files), %2% = folder count string (e.g., 10 folders), %3% = alias "
                                       "count string")) %
                parts[0] % parts[1] % parts[2])
            .str();
    case 4:
        return (LenientFormat(LocalizedString("%1%, %2%, %3%, and %4%",
                                       "Info window: General/size, description of items; %1% = file count string "
                                       "(e.g., 5 files), %2% = folder count string (e.g., 10 folders), %3% = alias "
                                       "count string, %4% = other count string")) %
                parts[0] % parts[1] % parts[2] % parts[3])
            .str();
    default:
        AssertionFailed("nonZero.size() == 1", __func__, __FILE__, __LINE__);
    }
}

void CountSelection(const std::vector<ItemAccessSpecPtr>& items, InfoItemCount& count, std::optional<uint64_t>& size)
{
    count = {};
    // Starts as a known 0, so an empty selection has the size 0 rather than an unknown one.
    size = 0;
    for (const ItemAccessSpecPtr& item : items) {
        const RemoteItemInfo& info = *item->GetRemoteItemSpec()->GetInfo();
        if (info.IsFile() == true) ++count.files;
        if (info.IsFolder() == true) ++count.folders;
        if (info.IsAlias() == true) ++count.aliases;
        ++count.total;
        if (size) {
            if (const std::optional<uint64_t> itemSize = info.GetSize()) {
                *size += *itemSize;
            } else {
                // The size stays unknown for the remaining items while the counts go on: sizes of
                // 10, unknown and 5 give no size, not 15.
                size.reset();
            }
        }
    }
}
