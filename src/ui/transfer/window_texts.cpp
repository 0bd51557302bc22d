/*
 * Builds the localized texts below a transfer window's file list and names the upload formats. The
 * phrases carry numbered placeholders that Substituted fills in. CountPart fills the first one,
 * since its value can choose the wording, and the callers fill the rest.
 */
#include "ui/transfer/window_texts.h"

#include "core/localized_string.h"
#include "system/number_text.h"

#include <QDateTime>
#include <QLocale>

#include <stdexcept>

namespace {

// Seconds from the start of 1904 to the start of 1970: 66 years with 17 leap days are 24107 days
// of 86400 seconds.
constexpr int64_t kMacEpochOffset = 2082844800;

std::string Substituted(std::string text, const char* placeholder, const std::string& value)
{
    // Replaces only the first occurrence and exactly three characters, so a placeholder must have
    // the form "%1%"; a text without it comes back unchanged.
    if (const size_t at = text.find(placeholder); at != std::string::npos) text.replace(at, 3, value);
    return text;
}

// The count-dependent part: a table entry for the key with the count
// already in it (a singular form, say) wins over the key itself.
std::string CountPart(const char* key, const char* comment, const std::string& count)
{
    // For "%1% items" and the count "1" this looks up "1 items", under which a table can hold "1
    // item".
    if (auto exact = TryLocalizedString(Substituted(key, "%1%", count))) return *exact;
    return Substituted(LocalizedString(key, comment), "%1%", count);
}

// The first character lands in the top byte: "fZIP" gives 0x665A4950. The uint8_t casts keep a
// negative char from spreading into the higher bits.
constexpr uint32_t Code(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint32_t(uint8_t(text[3]));
}

}  // namespace

std::string ItemCountText(int64_t total, int64_t shown, int64_t selected)
{
    const std::string t = formatNumberWithLocale(uint64_t(total));
    const std::string s = formatNumberWithLocale(uint64_t(shown));
    const std::string n = formatNumberWithLocale(uint64_t(selected));
    if (shown == total) {
        if (selected == 0)
            return CountPart("%1% items", "Transfer window item count dependent portion, nothing selected; %1% = item count", t);
        // With 12 entries, all shown, and 3 selected, CountPart yields "3 of %2% selected" and the
        // outer call makes it "3 of 12 selected".
        return Substituted(CountPart("%1% of %2% selected",
                                     "Transfer window overall, item(s) selected; %1% = selected item dependent portion, "
                                     "%2% = item count dependent portion",
                                     n),
                           "%2%", t);
    }
    if (selected == 0) {
        return Substituted(CountPart("%1% of %2% shown",
                                     "Transfer window overall, item(s) filtered but not selected; %1% = filtered item "
                                     "dependent portion, %2% = item count dependent portion",
                                     s),
                           "%2%", t);
    }
    return Substituted(Substituted(CountPart("%1% of %2% selected; %3% total",
                                             "Transfer window overall, item(s) filtered and selected; %1% = filtered "
                                             "item dependent portion, %2% = selected item count dependent portion, %3% "
                                             "= item count dependent portion",
                                             n),
                                   "%2%", s),
                       "%3%", t);
}

std::string AsOfText(int64_t date)
{
    // Qt counts from 1970, so the offset comes off first; the resulting time is in the user's time
    // zone.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(date - kMacEpochOffset);
    const std::string shown = QLocale().toString(when, QLocale::ShortFormat).toStdString();
    return Substituted(LocalizedString("As of %1%", "Transfer window freshness date; %1% = date"), "%1%", shown);
}

std::string UploadFormatName(uint32_t command)
{
    struct Name {
        uint32_t command;
        const char* name;
    };
    static constexpr Name kNames[] = {
        {Code("fAUT"), "Automatic"},     {Code("fTXT"), "Text"},        {Code("fBIN"), "Binary"},
        {Code("fMBN"), "MacBinary III"}, {Code("fAPS"), "AppleSingle"}, {Code("fHQX"), "BinHex"},
        {Code("fSTX"), "StuffIt X Archive"}, {Code("fGZP"), "Gzip"}, {Code("fZIP"), "Zip Archive"},
        {Code("fTRG"), "Gzipped Tar Archive"},
    };
    for (const Name& name : kNames) {
        if (name.command == command)
            return LocalizedString(name.name, "Transfer window toolbar tooltip upload format name");
    }
    // A format whose command can reach this function must be in the table, since an unlisted one
    // throws instead of yielding an empty name.
    throw std::logic_error("UploadFormatName: no such upload format");
}
