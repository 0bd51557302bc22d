#include "protocol/ftp/listing_parser.h"

#include "protocol/ftp/local_dates.h"
#include "protocol/ascii_server_text.h"

#include "core/dates1904.h"
#include "core/text_conversion.h"
#include "core/text_encoding.h"
#include "model/listing_entry_conversions.h"
#include "prefs/preferences_table.h"
#include "system/date_text.h"
#include "system/text_utilities.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>

namespace {

// The clock in whole seconds since 1904, as CurrentMacSeconds gives it: a
// listing's every time-of-day date reads it, and the C library's time()
// reads the whole seconds without asking the clock for its nanoseconds.
int64_t NowInMacSeconds()
{
    return MacSecondsFromUnixTime(std::time(nullptr));
}

// ---- Character classes (the C locale's) ----

// One table lookup per byte: the parser looks at every byte of a line
// several times.
enum : uint8_t { kWhite = 1, kDigit = 2, kLetter = 4, kHigh = 8, kDash = 16 };

constexpr std::array<uint8_t, 256> MakeClasses()
{
    std::array<uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') classes[c] |= kWhite;
        if (c >= '0' && c <= '9') classes[c] |= kDigit;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) classes[c] |= kLetter;
        if (c >= 0x80) classes[c] |= kHigh;
        if (c == '-') classes[c] |= kDash;
    }
    return classes;
}

constexpr std::array<uint8_t, 256> kClasses = MakeClasses();

bool Is(char c, uint8_t classes)
{
    return (kClasses[static_cast<unsigned char>(c)] & classes) != 0;
}

bool IsDigit(char c)
{
    return Is(c, kDigit);
}

bool IsWhite(char c)
{
    return Is(c, kWhite);
}

bool IsLetter(char c)
{
    return Is(c, kLetter);
}

// Month names and unit words of localised listings may use any byte above
// ASCII.
bool IsLetterOrHigh(char c)
{
    return Is(c, kLetter | kHigh);
}

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

bool ContainsNoCase(std::string_view text, std::string_view needle)
{
    for (size_t i = 0; i + needle.size() <= text.size(); ++i) {
        if (EqualNoCase(text.substr(i, needle.size()), needle)) return true;
    }
    return false;
}

// A cursor over a line that never reads past its end: at() is NUL there.
class Cursor {
public:
    explicit Cursor(std::string_view text, size_t position = 0) : mText(text), mPosition(position) {}
    char at(size_t offset = 0) const
    {
        const size_t i = mPosition + offset;
        return i < mText.size() ? mText[i] : '\0';
    }
    bool digitAt(size_t offset) const { return IsDigit(at(offset)); }
    size_t position() const { return mPosition; }
    void advance(size_t count) { mPosition += count; }
    bool atEnd() const { return mPosition >= mText.size(); }
    void skipWhite()
    {
        while (!atEnd() && IsWhite(at())) ++mPosition;
    }
    // Moves to the next run of digits and reads it (saturating); false when
    // there is none.
    bool nextNumber(int64_t& value)
    {
        while (!atEnd() && !IsDigit(at())) ++mPosition;
        if (atEnd()) return false;
        value = readDigits();
        return true;
    }
    // The run of digits here, possibly empty (then 0).
    int64_t readDigits()
    {
        int64_t value = 0;
        while (!atEnd() && IsDigit(at())) {
            if (value < (INT64_MAX - 9) / 10) value = value * 10 + (at() - '0');
            ++mPosition;
        }
        return value;
    }

private:
    std::string_view mText;
    size_t mPosition;
};

constexpr uint32_t PackedLetters(char a, char b, char c)
{
    return uint32_t(static_cast<unsigned char>(a)) << 16 | uint32_t(static_cast<unsigned char>(b)) << 8 |
           uint32_t(static_cast<unsigned char>(c));
}

int MonthFromName(std::string_view name)
{
    if (name.size() < 3) return 0;
    static constexpr uint32_t kMonths[] = {
        PackedLetters('j', 'a', 'n'), PackedLetters('f', 'e', 'b'), PackedLetters('m', 'a', 'r'),
        PackedLetters('a', 'p', 'r'), PackedLetters('m', 'a', 'y'), PackedLetters('j', 'u', 'n'),
        PackedLetters('j', 'u', 'l'), PackedLetters('a', 'u', 'g'), PackedLetters('s', 'e', 'p'),
        PackedLetters('o', 'c', 't'), PackedLetters('n', 'o', 'v'), PackedLetters('d', 'e', 'c')};
    // Lowered (letters only) and packed: one comparison per month.
    const uint32_t key = PackedLetters(Lower(name[0]), Lower(name[1]), Lower(name[2]));
    switch (key) {
    case kMonths[0]: return 1;
    case kMonths[1]: return 2;
    case kMonths[2]: return 3;
    case kMonths[3]: return 4;
    case kMonths[4]: return 5;
    case kMonths[5]: return 6;
    case kMonths[6]: return 7;
    case kMonths[7]: return 8;
    case kMonths[8]: return 9;
    case kMonths[9]: return 10;
    case kMonths[10]: return 11;
    case kMonths[11]: return 12;
    default: return 0;
    }
}

// Two-digit years of DOS lines and the comma form.
int64_t WidenYear(int64_t year)
{
    if (year < 40) return year + 2000;
    if (year < 100) return year + 1900;
    return year;
}

// Text of the connection's encoding as UTF-8. Most listings are ASCII or
// already UTF-8, which pass without a conversion; the rest go through the
// transcoder, which raises when the text cannot be converted.
bool PassesUnconverted(std::string_view text, uint32_t encoding)
{
    return IsUnconvertedASCII(text, encoding) ||
           (encoding == Utilities::encodingUTF8.value() && Utilities::IsValidUTF8(text.data(), text.size()));
}

std::string Converted(const std::string& text, uint32_t encoding, bool orMacRoman)
{
    return orMacRoman ? Utilities::FromEncodingOrMacRoman(text, Utilities::TextEncoding(encoding))
                      : Utilities::FromEncoding(text, Utilities::TextEncoding(encoding));
}

uint32_t InternName(InternedStringTable& names, std::string_view word, uint32_t encoding)
{
    if (PassesUnconverted(word, encoding)) return names.Intern(word);
    return names.Intern(Converted(std::string(word), encoding, true));
}

// The whitespace-separated word that ends just before end, not reaching
// below floor; empty when there is none.
std::string_view WordBefore(std::string_view line, size_t& end, size_t floor)
{
    size_t i = end;
    while (i > floor && IsWhite(line[i - 1])) --i;
    const size_t wordEnd = i;
    while (i > floor && !IsWhite(line[i - 1])) --i;
    end = i;
    return line.substr(i, wordEnd - i);
}

// ---- Unix lines ----

// What each permission character gives, by its place in a triplet: the
// permission bit (read 4, write 2, execute 1), 0 for "-", kNotPermission for
// a character that has no place there. An execute character "s" or "S" of
// the owner and the group sets their set-id bit, "t" or "T" of the others
// the sticky bit; the capitals without the execute bit.
constexpr uint8_t kNotPermission = 0x80;
constexpr uint8_t kSetID = 0x10, kSticky = 0x20;

struct PermissionLetters {
    std::array<uint8_t, 256> read{}, write{}, execute{};
};

constexpr PermissionLetters MakePermissionLetters()
{
    PermissionLetters letters;
    letters.read.fill(kNotPermission);
    letters.write.fill(kNotPermission);
    letters.execute.fill(kNotPermission);
    letters.read['-'] = letters.write['-'] = letters.execute['-'] = 0;
    letters.read['r'] = letters.read['R'] = letters.read['x'] = letters.read['X'] = 4;
    letters.write['w'] = letters.write['W'] = 2;
    letters.execute['x'] = letters.execute['X'] = 1;
    letters.execute['s'] = 1 | kSetID;
    letters.execute['S'] = kSetID;
    letters.execute['t'] = 1 | kSticky;
    letters.execute['T'] = kSticky;
    return letters;
}

constexpr PermissionLetters kPermissionLetters = MakePermissionLetters();

// The nine permission characters after the type, with the set-id and sticky
// bits; 0 unless all are valid.
uint32_t ReadPermissions(std::string_view line)
{
    if (line.size() < 10) return 0;
    static constexpr uint32_t kSpecialBits[] = {04000, 02000, 01000};
    static constexpr uint8_t kSpecialLetter[] = {kSetID, kSetID, kSticky};
    uint32_t bits = 0;
    uint32_t special = 0;
    for (size_t triplet = 0; triplet < 3; ++triplet) {
        const size_t at = 1 + triplet * 3;
        const uint8_t read = kPermissionLetters.read[static_cast<unsigned char>(line[at])];
        const uint8_t write = kPermissionLetters.write[static_cast<unsigned char>(line[at + 1])];
        const uint8_t execute = kPermissionLetters.execute[static_cast<unsigned char>(line[at + 2])];
        if (((read | write | execute) & kNotPermission) != 0) return 0;
        if ((execute & kSpecialLetter[triplet]) != 0) special |= kSpecialBits[triplet];
        bits = (bits << 3) | read | write | (execute & 1);
    }
    return kCodedPermissionsValid | special | bits;
}

// An octal mode fact: "0" and then octal digits, all of them read
// ("04755" has its set-user-id bit); the permission bits and the set-id and
// sticky bits are kept. Nothing for any other value.
std::optional<uint32_t> ReadOctalMode(std::string_view value)
{
    if (value.size() < 4 || value[0] != '0') return std::nullopt;
    uint32_t mode = 0;
    for (const char c : value) {
        if (c < '0' || c > '7') return std::nullopt;
        mode = ((mode << 3) | uint32_t(c - '0')) & 07777;
    }
    return mode;
}

// Eight bytes of the line, the first in the lowest byte.
inline uint64_t EightBytesAt(std::string_view line, size_t position)
{
    uint64_t chunk;
    std::memcpy(&chunk, line.data() + position, 8);
    if constexpr (std::endian::native == std::endian::big) chunk = __builtin_bswap64(chunk);
    return chunk;
}

constexpr uint64_t kEachByte = 0x0101010101010101ull;

// The end of the white space at position. Columns are padded with runs of
// spaces: eight bytes at a time are passed over up to their first byte that
// is not a space; the bytes checked one by one from there decide.
[[gnu::always_inline]] inline size_t SkipWhite(std::string_view line, size_t position)
{
    while (position + 8 <= line.size()) {
        const uint64_t notSpaces = EightBytesAt(line, position) ^ (kEachByte * ' ');
        if (notSpaces != 0) {
            position += size_t(std::countr_zero(notSpaces)) / 8;
            break;
        }
        position += 8;
    }
    while (position < line.size() && IsWhite(line[position])) ++position;
    return position;
}

// The end of the word at position: eight bytes at a time up to the first
// byte at or below a space (white space is among them), then byte by byte.
[[gnu::always_inline]] inline size_t SkipWord(std::string_view line, size_t position)
{
    while (position + 8 <= line.size()) {
        const uint64_t chunk = EightBytesAt(line, position);
        // The lowest flagged byte is the first byte below '!' (bytes above
        // ASCII are never flagged); a borrow can only flag bytes after it.
        const uint64_t low = (chunk - kEachByte * '!') & ~chunk & (kEachByte * 0x80);
        if (low != 0) {
            position += size_t(std::countr_zero(low)) / 8;
            break;
        }
        position += 8;
    }
    while (position < line.size() && !IsWhite(line[position])) ++position;
    return position;
}

// Skips count fields, each optional whitespace followed by a word.
size_t SkipFields(std::string_view line, size_t position, int count)
{
    for (int field = 0; field < count; ++field) position = SkipWord(line, SkipWhite(line, position));
    return std::min(position, line.size());
}

struct DateMatch {
    size_t position = 0;   // where the date begins
    size_t nameStart = 0;  // where the name begins
    int64_t seconds = 0;
};

// "Mar  4 12:30 ", "Dec 24  2019 ", "Jan 5, 2019 3:04 pm ".
bool MatchMonthFirstDate(std::string_view line, size_t start, LocalDates& dates, DateMatch& match)
{
    if (start >= line.size()) return false;
    // The first 16 bytes from start, NUL past the line's end: every form but
    // the comma form is decided within them (at most 15 bytes are looked at).
    char w[16];
    if (line.size() - start >= sizeof w) {
        std::memcpy(w, line.data() + start, sizeof w);
    } else {
        std::memset(w, 0, sizeof w);
        std::memcpy(w, line.data() + start, line.size() - start);
    }
    const auto digit = [&w](size_t o) { return IsDigit(w[o]); };
    if (!(IsLetterOrHigh(w[0]) && IsLetterOrHigh(w[1]) && IsLetterOrHigh(w[2]))) return false;
    size_t o = 3;  // at most 8 after the day
    if (IsLetterOrHigh(w[o]) || w[o] == '.') ++o;
    if (w[o] != ' ') return false;
    ++o;
    if (w[o] == ' ') ++o;
    if (!digit(o)) return false;
    int64_t day = w[o] - '0';
    ++o;
    if (digit(o)) {
        day = day * 10 + (w[o] - '0');
        ++o;
    }
    if (day < 1 || day > 31) return false;
    const int month = MonthFromName(line.substr(start, 3));

    const auto hourMinuteShape = [&](size_t k) {
        return digit(o + k) && (w[o + k + 1] == ':' || digit(o + k + 1)) && digit(o + k + 2) &&
               (w[o + k + 3] == ' ' || digit(o + k + 3)) && w[o + k + 4] == ' ';
    };
    int64_t year, hour = 0, minute = 0;
    size_t number;  // where the number after the day begins, in w
    if (w[o] == ' ' && digit(o + 1) && digit(o + 2) && digit(o + 3) && digit(o + 4) && w[o + 5] == ' ') {
        number = o + 1;
        match.nameStart = start + o + 6;
    } else if (w[o] == ' ' && (digit(o + 1) || w[o + 1] == ' ') && hourMinuteShape(2)) {
        number = o + (digit(o + 1) ? 1 : 2);
        match.nameStart = start + o + 7;
    } else if (w[o] == ',') {
        Cursor comma(line, start + o + 1);
        comma.skipWhite();
        if (!comma.digitAt(0)) return false;
        year = comma.readDigits();
        if (year > 3000 || !IsWhite(comma.at())) return false;
        comma.skipWhite();
        if (!comma.digitAt(0)) return false;
        hour = comma.readDigits();
        if (hour < 1 || hour > 12 || comma.at() != ':') return false;
        comma.advance(1);
        if (!comma.digitAt(0)) return false;
        minute = comma.readDigits();
        if (minute >= 60 || comma.atEnd()) return false;
        comma.advance(1);
        const char a = Lower(comma.at()), m = Lower(comma.at(1));
        if (!((a == 'a' || a == 'p') && m == 'm' && comma.at(2) == ' ')) return false;
        comma.advance(3);
        comma.skipWhite();
        if (a == 'p' && hour < 12) hour += 12;
        if (a == 'a' && hour == 12) hour = 0;
        match.position = start;
        match.nameStart = comma.position();
        match.seconds = dates.Seconds(WidenYear(year), month, day, hour, minute, 0);
        return true;
    } else {
        return false;
    }

    // The number after the day (at most five digits, then a space or a
    // colon): a time of this year (or last year, for a time more than a day
    // ahead), else a year.
    const auto digitsAt = [&w](size_t& i) {
        int64_t value = 0;
        while (IsDigit(w[i])) value = value * 10 + (w[i++] - '0');
        return value;
    };
    const int64_t n = digitsAt(number);
    if (w[number] == ':' && n <= 23) {
        hour = n;
        ++number;
        minute = digitsAt(number);
        const int64_t now = NowInMacSeconds();
        year = dates.YearOf(now);
        int64_t seconds = dates.Seconds(year, month, day, hour, minute, 0);
        if (seconds > now + 86400) {
            seconds = dates.Seconds(year - 1, month, day, hour, minute, 0);
        }
        match.seconds = seconds;
    } else {
        match.seconds = dates.Seconds(n, month, day, 0, 0, 0);
    }
    match.position = start;
    return true;
}

// Numbers with unit words between them, as localised listings write dates.
bool MatchNumbersFirstDate(std::string_view line, size_t start, LocalDates& dates, DateMatch& match)
{
    Cursor c(line, start);
    const auto high = [&c](size_t o) { return IsLetterOrHigh(c.at(o)); };
    if (!((c.at(0) == ' ' || c.digitAt(0)) && c.digitAt(1) && high(2) && high(3) && high(4) && high(5) &&
          c.at(6) == ' ' && (c.at(7) == ' ' || c.digitAt(7)) && c.digitAt(8) && high(9) && high(10) &&
          c.at(11) == ' ' && c.digitAt(12) && c.digitAt(13) && c.digitAt(14) && c.digitAt(15) && high(16) &&
          high(17) && c.at(18) == ' ')) {
        return false;
    }
    int64_t month = 0, day = 0, year = 0;
    c.nextNumber(month);
    c.nextNumber(day);
    c.nextNumber(year);
    match.position = start;
    match.nameStart = start + 19;
    match.seconds = dates.Seconds(year, month, day, 0, 0, 0);
    return true;
}

// The ISO dates of "ls --time-style=long-iso" and "full-iso":
// "2019-12-24 12:34 " and "2019-12-24 12:34:56.123456789 +0100 ".
bool MatchISODate(std::string_view line, size_t start, LocalDates& dates, DateMatch& match)
{
    Cursor c(line, start);
    if (!(c.digitAt(0) && c.digitAt(1) && c.digitAt(2) && c.digitAt(3) && c.at(4) == '-' && c.digitAt(5) &&
          c.digitAt(6) && c.at(7) == '-' && c.digitAt(8) && c.digitAt(9) && c.at(10) == ' ' && c.digitAt(11) &&
          c.digitAt(12) && c.at(13) == ':' && c.digitAt(14) && c.digitAt(15))) {
        return false;
    }
    const auto two = [&c](size_t o) { return (c.at(o) - '0') * 10 + (c.at(o + 1) - '0'); };
    const int64_t year = two(0) * 100 + two(2), month = two(5), day = two(8), hour = two(11), minute = two(14);
    int64_t second = 0;
    const bool withSeconds = c.at(16) == ':' && c.digitAt(17) && c.digitAt(18);
    if (withSeconds) second = two(17);
    c.advance(16);
    if (withSeconds) {
        c.advance(3);
        if (c.at() == '.') {
            c.advance(1);
            c.readDigits();
        }
        if (c.at() == ' ' && (c.at(1) == '+' || c.at(1) == '-') && c.digitAt(2) && c.digitAt(3) && c.digitAt(4) &&
            c.digitAt(5)) {
            c.advance(6);
        }
    }
    if (c.at() != ' ' || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return false;
    match.position = start;
    match.nameStart = c.position() + 1;
    match.seconds = dates.Seconds(year, month, day, hour, minute, second);
    return true;
}

// Whether a date of any form begins at p, a position at or after the
// search's start.
bool DateBeginsAt(std::string_view text, size_t p, LocalDates& dates, DateMatch& match)
{
    if (text.size() < 14 || p >= text.size() - 13) return false;
    // An ISO date has a dash fifth, after a space.
    if (text[p + 4] == '-' && IsWhite(text[p - 1]) && MatchISODate(text, p, dates, match)) return true;
    // Both other forms have a letter third; p + 13 is inside the line.
    if (!IsLetterOrHigh(text[p + 2])) return false;
    const bool monthFirst = IsLetterOrHigh(text[p]) && IsLetterOrHigh(text[p + 1]);
    const bool numbersFirst = IsDigit(text[p + 1]);
    return (monthFirst && MatchMonthFirstDate(text, p, dates, match)) ||
           (numbersFirst && MatchNumbersFirstDate(text, p, dates, match));
}

// The first date at or after start.
bool FindDate(std::string_view text, size_t start, LocalDates& dates, DateMatch& match)
{
    for (size_t p = start; text.size() >= 14 && p < text.size() - 13; ++p) {
        // Every date form has a letter third or a dash fifth: below the next
        // letter or dash, less four, none can begin.
        size_t next = p + 2;
        while (next < text.size() && !Is(text[next], kLetter | kHigh | kDash)) ++next;
        if (next >= p + 6) p = next - 4;
        if (p >= text.size() - 13) break;
        if (DateBeginsAt(text, p, dates, match)) return true;
    }
    return false;
}

// The fields of the usual line after the permissions, each after white
// space: the link count, the owner, the group, the size's digits, and a
// letter where the date begins.
struct UsualFields {
    size_t ownerStart = 0;
    size_t ownerEnd = 0;  // where the search for a date would start
    size_t groupStart = 0;
    size_t groupEnd = 0;
    size_t sizeStart = 0;
    int64_t size = 0;
    size_t dateStart = 0;
};

// Reads those fields in one pass. In a line of
// this shape no date can begin before dateStart: within the group a date
// would need the digits right after it (the size is followed by white
// space, not by a date's next part), unless the group itself begins like an
// ISO date ("2019-"), which is left to the search. So FindDate finds a date
// at dateStart or none before it. A group ending in a comma is a device's
// major number: that line is left to the search too.
bool ReadUsualFields(std::string_view text, size_t fieldsStart, UsualFields& fields)
{
    const size_t n = text.size();
    const size_t linksStart = SkipWhite(text, fieldsStart);
    const size_t linksEnd = SkipWord(text, linksStart);
    if (linksEnd == linksStart) return false;
    fields.ownerStart = SkipWhite(text, linksEnd);
    fields.ownerEnd = SkipWord(text, fields.ownerStart);
    if (fields.ownerEnd == fields.ownerStart) return false;
    size_t i = SkipWhite(text, fields.ownerEnd);
    if (i == fields.ownerEnd || i >= n) return false;
    fields.groupStart = i;
    i = SkipWord(text, i);
    fields.groupEnd = i;
    const std::string_view group = text.substr(fields.groupStart, fields.groupEnd - fields.groupStart);
    if (group.back() == ',') return false;
    if (IsDigit(group[0]) && text.size() > fields.groupStart + 4 && IsDigit(text[fields.groupStart + 1]) &&
        IsDigit(text[fields.groupStart + 2]) && IsDigit(text[fields.groupStart + 3]) &&
        text[fields.groupStart + 4] == '-') {
        return false;
    }
    i = SkipWhite(text, i);
    fields.sizeStart = i;
    uint64_t size = 0;  // wraps for more than 18 digits, read again below
    for (; i < n && IsDigit(text[i]); ++i) size = size * 10 + uint64_t(text[i] - '0');
    // Up to 18 digits cannot overflow; longer sizes saturate as readDigits does.
    fields.size = i - fields.sizeStart <= 18 ? int64_t(size) : Cursor(text, fields.sizeStart).readDigits();
    if (i == fields.sizeStart || i >= n || !IsWhite(text[i])) return false;
    i = SkipWhite(text, i);
    if (i >= n || !IsLetterOrHigh(text[i])) return false;
    fields.dateStart = i;
    return true;
}

// Ends a link's name before its " -> target".
void CutLinkTarget(std::string& line)
{
    if (line.size() < 8) return;
    for (size_t i = line.size() - 4; i >= 4; --i) {
        if (line[i] == ' ' && line[i + 1] == '-' && line[i + 2] == '>' && IsWhite(line[i + 3])) {
            line.resize(i);
            return;
        }
    }
}

// ---- DOS lines ----

bool IsDOSLine(std::string_view line)
{
    Cursor c(line);
    if (!(c.digitAt(0) && c.digitAt(1) && c.at(2) == '-' && c.digitAt(3) && c.digitAt(4) && c.at(5) == '-' &&
          c.digitAt(6) && c.digitAt(7))) {
        return false;
    }
    c.advance(8);
    if (c.digitAt(0) && c.digitAt(1)) c.advance(2);
    if (!IsWhite(c.at())) return false;
    c.skipWhite();
    if (!(c.digitAt(0) && c.digitAt(1) && c.at(2) == ':' && c.digitAt(3) && c.digitAt(4))) return false;
    c.advance(5);
    if (!(c.at() == 'A' || c.at() == 'P' || IsWhite(c.at()))) return false;
    c.advance(1);
    if (!(c.at() == 'M' || IsWhite(c.at()))) return false;
    c.advance(1);
    c.skipWhite();
    return c.digitAt(0) || c.at() == '<';
}

// "02-21-19  03:04PM       <DIR>          Projects"; leaves the name in line.
void ParseDOSLine(std::string& line, LocalDates& dates, CodedFFname& entry)
{
    Cursor c(line);
    int64_t month = 0, day = 0, year = 0, hour = 0, minute = 0;
    c.nextNumber(month);
    c.nextNumber(day);
    c.nextNumber(year);
    c.nextNumber(hour);
    c.nextNumber(minute);
    if (c.at() == 'P' && hour < 12) hour += 12;
    if (c.at() == 'A' && hour == 12) hour = 0;
    entry.ldate = dates.Seconds(WidenYear(year), month, day, hour, minute, 0);
    c.advance(2);
    c.skipWhite();
    if (std::string_view(line).substr(c.position(), 5) == "<DIR>") {
        entry.code = FOLDER_FF_CODE;
        entry.size = -1;
        c.advance(5);
    } else {
        entry.code = DOC_FF_CODE;
        int64_t size = 0;
        c.nextNumber(size);
        entry.size = size;
    }
    c.skipWhite();
    line.erase(0, c.position());
}

// ---- VM/CMS lines ----

// A number here is a run of digits that does not continue a word ("A1" is a
// file mode, not a number).
bool NextFreeNumber(std::string_view line, size_t& position, int64_t& value)
{
    while (position < line.size()) {
        if (IsDigit(line[position]) && (position == 0 || !IsLetter(line[position - 1]))) {
            Cursor c(line, position);
            value = c.readDigits();
            position = c.position();
            return true;
        }
        ++position;
    }
    return false;
}

void ParseVMCMSLine(std::string& line, LocalDates& dates, CodedFFname& entry)
{
    size_t white = 0;
    while (white < line.size() && !IsWhite(line[white])) ++white;
    std::string name = line.substr(0, white);
    size_t position = white;
    if (white < line.size()) {
        Cursor c(line, white);
        c.skipWhite();
        size_t wordEnd = c.position();
        while (wordEnd < line.size() && !IsWhite(line[wordEnd])) ++wordEnd;
        name += '.';
        name += line.substr(c.position(), wordEnd - c.position());
        position = wordEnd;
    }
    const std::string_view rest(line);
    int64_t a = 0, b = 0, cc = 0;
    // Folders have the file type "DIR", in either case.
    if (name.size() > 4 && EqualNoCase(std::string_view(name).substr(name.size() - 4), ".DIR")) {
        name.resize(name.size() - 4);
        entry.code = FOLDER_FF_CODE;
    } else {
        int64_t recordLength = 0, records = 0, skipped = 0;
        if (NextFreeNumber(rest, position, recordLength) && NextFreeNumber(rest, position, records)) {
            entry.size = (records != 0 && recordLength > INT64_MAX / records) ? INT64_MAX : recordLength * records;
        }
        NextFreeNumber(rest, position, skipped);
    }
    if (NextFreeNumber(rest, position, a) && NextFreeNumber(rest, position, b) &&
        NextFreeNumber(rest, position, cc)) {
        int64_t year, month, day;
        if (a >= 1 && a <= 12 && b >= 1 && b <= 31) {
            month = a, day = b, year = cc;
        } else {
            year = a, month = b, day = cc;
        }
        if (year < 100) year += 1900;
        if (year < 1960) year += 100;
        int64_t hour = 0, minute = 0, second = 0;
        if (NextFreeNumber(rest, position, hour) && NextFreeNumber(rest, position, minute) &&
            NextFreeNumber(rest, position, second) && second <= 59 && minute <= 59 && hour <= 23 && day >= 1 &&
            day <= 31 && month >= 1 && month <= 12 && year >= 1960 && year <= 3000) {
            entry.ldate = dates.Seconds(year, month, day, hour, minute, second);
        }
    }
    line = name;
}

// ---- Fact lines and EPLF ----

// " name=value;name=value; name": one or more facts after the first
// character, then a space.
bool LooksLikeFactLine(std::string_view line)
{
    if (line.empty() || line[0] != ' ') return false;
    size_t i = 1;
    int facts = 0;
    while (i < line.size() && line[i] != ' ') {
        const size_t nameStart = i;
        while (i < line.size() && ListingSeparators(line[i])) ++i;
        if (i == nameStart || i >= line.size() || line[i] != '=') return false;
        ++i;
        while (i < line.size() && ListingSeparators(line[i])) ++i;
        if (i >= line.size() || line[i] != ';') return false;
        ++i;
        ++facts;
    }
    return facts > 0 && i < line.size();
}

// Reads the facts up to the space before the name; false for a line that
// ends before that space (not an entry).
bool ParseFacts(std::string& line, CodedFFname& entry)
{
    size_t i = 1;
    while (i < line.size() && line[i] != ' ') {
        const size_t nameStart = i;
        while (i < line.size() && line[i] != '=' && line[i] != ';' && line[i] != ' ') ++i;
        const std::string_view name = std::string_view(line).substr(nameStart, i - nameStart);
        std::string_view value;
        if (i < line.size() && line[i] == '=') {
            const size_t valueStart = ++i;
            while (i < line.size() && line[i] != ';' && line[i] != ' ') ++i;
            value = std::string_view(line).substr(valueStart, i - valueStart);
        }
        if (i < line.size() && line[i] == ';') ++i;

        if (EqualNoCase(name, "type")) {
            if (EqualNoCase(value, "dir")) entry.code = FOLDER_FF_CODE;
            if (EqualNoCase(value, "file")) entry.code = DOC_FF_CODE;
        } else if (EqualNoCase(name, "size") && !value.empty()) {
            Cursor c(value);
            entry.size = c.readDigits();
        } else if (EqualNoCase(name, "modify") && value.size() >= 12) {
            // At most 14 digits are read; a time without seconds gets ":00".
            char stamp[16] = "00000000000000";
            std::memcpy(stamp, value.data(), std::min<size_t>(value.size(), 14));
            entry.ldate = parseServerTimestamp(stamp);
        } else if (EqualNoCase(name, "UNIX.mode")) {
            if (const std::optional<uint32_t> mode = ReadOctalMode(value)) entry.permissions = kCodedPermissionsValid | *mode;
        }
    }
    if (i >= line.size()) return false;
    line.erase(0, i + 1);
    return true;
}

// "+i8388621.29609,m824255902,/,\tdev". True when the line had a tab and the
// name is left in line; otherwise the facts read so far stay in the entry.
bool ParseEPLF(std::string& line, CodedFFname& entry)
{
    const size_t tab = line.find('\t');
    const std::string_view facts = std::string_view(line).substr(1, tab == std::string::npos ? line.size() : tab - 1);
    size_t start = 0;
    while (start < facts.size()) {
        size_t end = facts.find(',', start);
        if (end == std::string_view::npos) end = facts.size();
        const std::string_view fact = facts.substr(start, end - start);
        Cursor c(fact, 1);
        if (!fact.empty()) {
            switch (fact[0]) {
            case 'm':
                entry.ldate = c.readDigits() + kSecondsFrom1904To1970;
                break;
            case 'r':
                entry.code = DOC_FF_CODE;
                break;
            case '/':
                entry.code = FOLDER_FF_CODE;
                break;
            case 's':
                entry.size = c.readDigits();
                break;
            case 'u':
                if (fact.size() == 5 && fact[1] == 'p' && fact[2] >= '0' && fact[2] <= '7' && fact[3] >= '0' &&
                    fact[3] <= '7' && fact[4] >= '0' && fact[4] <= '7') {
                    entry.permissions = kCodedPermissionsValid |
                                        uint32_t((fact[2] - '0') << 6 | (fact[3] - '0') << 3 | (fact[4] - '0'));
                }
                break;
            default:
                break;
            }
        }
        start = end + 1;
    }
    if (tab == std::string::npos) return false;
    line.erase(0, tab + 1);
    return true;
}

// ---- VMS names ----

// "BASE.DIR" or "BASE.DIR;N" become the subfolder notation "[.BASE]".
bool MakeVMSFolderName(std::string& name)
{
    size_t end = name.size();
    const size_t semicolon = name.rfind(';');
    if (semicolon != std::string::npos) {
        for (size_t i = semicolon + 1; i < name.size(); ++i) {
            if (!IsDigit(name[i])) return false;
        }
        if (semicolon + 1 == name.size()) return false;
        end = semicolon;
    }
    if (end < 5 || !EqualNoCase(std::string_view(name).substr(end - 4, 4), ".DIR")) return false;
    name = "[." + name.substr(0, end - 4) + "]";
    return true;
}

void StripVMSVersion(std::string& name)
{
    const size_t semicolon = name.rfind(';');
    if (semicolon == std::string::npos || semicolon + 1 == name.size()) return;
    for (size_t i = semicolon + 1; i < name.size(); ++i) {
        if (!IsDigit(name[i])) return;
    }
    name.resize(semicolon);
}

// The kind text of a character ('c') or block device.
uint32_t DeviceKind(char type)
{
    return KindTextTable().Intern(type == 'c' ? "Character device" : "Block device");
}

enum class Format { Unix, VMS, VMCMS, NameOnly, None };

Format FormatOfServerType(int serverType)
{
    switch (serverType) {
    case 1: case 3: case 8: case 9: case 10: case 11: case 12: case 13: case 16: case 17: case 18:
        return Format::Unix;
    case 2:
        return Format::VMS;
    case 4:
        return Format::VMCMS;
    case 6: case 7: case 19:
        return Format::NameOnly;
    default:
        return Format::None;
    }
}

}  // namespace

bool LooksLikeUnixPermissions(const char* text)
{
    // The usual form, read byte by byte: each byte tested is not NUL, so the
    // next one is still inside the string.
    static constexpr std::array<bool, 256> kTypeLetters = [] {
        std::array<bool, 256> letters{};
        for (const char c : std::string_view("ABCDFPSabcdlmps-")) letters[static_cast<unsigned char>(c)] = true;
        return letters;
    }();
    const auto typeLetter = [](char c) { return kTypeLetters[static_cast<unsigned char>(c)]; };
    if (typeLetter(text[0]) && (text[1] == '-' || text[1] == 'x' || text[1] == 'r') &&
        (text[2] == 'w' || text[2] == '-') && (text[3] == 'S' || text[3] == 's' || text[3] == 'x' || text[3] == '-')) {
        return true;
    }
    const std::string_view t(text, strnlen(text, 12));
    const auto at = [&t](size_t i) { return i < t.size() ? t[i] : '\0'; };
    return (at(0) == 'd' || at(0) == '-') && at(1) == ' ' && at(2) == '[' && at(11) == ']';
}

bool ListingSeparators(char c)
{
    return IsDigit(c) || IsLetter(c) || (c != '\0' && std::strchr(",.:!@#$%^&()-_+?/'\"", c));
}

ListingParser::ListingParser(InternedStringTable& names, std::function<int()> getServerType,
                             std::function<void(int)> setServerType, std::function<bool()> serverTypeKnown,
                             std::function<void(bool)> setServerTypeTentative)
    : GetServerType(std::move(getServerType)),
      SetServerType(std::move(setServerType)),
      ServerTypeKnown(std::move(serverTypeKnown)),
      SetServerTypeTentative(std::move(setServerTypeTentative)),
      mNames(&names)
{
}

void ListingParser::Reset()
{
    mUnixLines = 0;
    mOtherLines = 0;
    mVMSPending = false;
    mDates.Clear();
}

void ListingParser::ParseDate(std::string& line, int serverType, uint32_t encoding, InternedStringTable& names,
                              CodedFFname& entry)
{
    LocalDates& dates = mDates;
    const std::string_view text(line);
    const bool bracket =
        text.size() >= 12 && (text[0] == 'd' || text[0] == '-') && text[1] == ' ' && text[2] == '[' && text[11] == ']';
    entry.permissions = ReadPermissions(text);
    const size_t fieldsStart = bracket ? 12 : 10;

    DateMatch match;
    UsualFields usual;
    if (!bracket && serverType != 2 && serverType != 8 && ReadUsualFields(text, fieldsStart, usual) &&
        DateBeginsAt(text, usual.dateStart, dates, match)) {
        // What the search below would find, without searching: the date
        // follows the size, the size the group, the group the owner.
        entry.ldate = match.seconds;
        entry.size = usual.size;
        entry.ownerindex = InternOwnerOrGroup(names, text.substr(usual.ownerStart, usual.ownerEnd - usual.ownerStart), encoding);
        entry.groupindex = InternOwnerOrGroup(names, text.substr(usual.groupStart, usual.groupEnd - usual.groupStart), encoding);
        line.erase(0, std::min(match.nameStart, line.size()));
        return;
    }
    const size_t searchStart = SkipFields(text, fieldsStart, (bracket || serverType != 8) ? 2 : 1);
    const bool found = FindDate(text, searchStart, dates, match);

    size_t sizeEnd, nameStart;
    if (found) {
        entry.ldate = match.seconds;
        sizeEnd = match.position;
        while (sizeEnd > 0 && !IsDigit(text[sizeEnd - 1])) --sizeEnd;
        nameStart = match.nameStart;
        if (bracket && text.substr(nameStart, 3) == "   ") nameStart += 3;
    } else {
        entry.ldate = 0;
        sizeEnd = SkipFields(text, fieldsStart, bracket ? 2 : (serverType == 8 ? 1 : 4));
        size_t end = text.size();
        WordBefore(text, end, 0);
        nameStart = end;
    }
    size_t sizeStart = sizeEnd;
    while (sizeStart > 0 && IsDigit(text[sizeStart - 1])) --sizeStart;
    Cursor digits(text, sizeStart);
    entry.size = digits.readDigits();

    // Owner and group are the words before the size, after the permissions;
    // a device's "major," comes between them and its minor number.
    const size_t floor = std::min(fieldsStart, sizeStart);
    size_t comma = sizeStart;
    while (comma > 0 && IsWhite(text[comma - 1])) --comma;
    // The white space before the size is passed over once.
    size_t cursor = std::max(comma, floor);
    if (comma > 0 && text[comma - 1] == ',') {
        size_t before = cursor;
        const std::string_view word = WordBefore(text, before, floor);
        if (word.size() > 1 && IsDigit(word.front())) cursor = before;
    }
    std::string_view owner, group;
    if (bracket) {
        owner = WordBefore(text, cursor, floor);
    } else if (serverType == 2) {
        WordBefore(text, cursor, floor);
        owner = WordBefore(text, cursor, floor);
    } else if (serverType != 8) {
        group = WordBefore(text, cursor, floor);
        owner = WordBefore(text, cursor, floor);
    }
    if (!owner.empty()) entry.ownerindex = InternOwnerOrGroup(names, owner, encoding);
    if (!group.empty()) entry.groupindex = InternOwnerOrGroup(names, group, encoding);

    line.erase(0, std::min(nameStart, line.size()));
}

uint32_t ListingParser::InternOwnerOrGroup(InternedStringTable& names, std::string_view word, uint32_t encoding)
{
    // ASCII bytes intern as they are in every encoding that maps ASCII to
    // itself, so the same bytes always have the same index.
    if (&names != mNames || !AsciiMapsToItself(encoding)) return InternName(names, word, encoding);
    if (const uint32_t index = mRecentNames.Find(word)) return index;
    if (!Utilities::IsASCII(word.data(), word.size())) return InternName(names, word, encoding);
    const uint32_t index = names.Intern(word);
    mRecentNames.Remember(word, index);
    return index;
}

void ListingParser::ParseUnixTypeLine(std::string& line, CodedFFname& entry, int serverType, bool noEntryYet,
                                      uint32_t encoding)
{
    if (LooksLikeUnixPermissions(line.c_str())) {
        ++mUnixLines;
        SetServerTypeTentative(false);
        const char type = line[0];
        entry.code = (line[0] == 'd' || line[0] == 'D') ? FOLDER_FF_CODE
                     : line[0] == 'l'                   ? ALIAS_FF_CODE
                     : (line[0] == 'c' || line[0] == 'b') ? UNKNOWN_FF_CODE
                                                        : DOC_FF_CODE;
        if (entry.code == ALIAS_FF_CODE) CutLinkTarget(line);
        ParseDate(line, serverType, encoding, *mNames, entry);
        // A device is neither a file to download nor a folder to enter.
        if (entry.code == UNKNOWN_FF_CODE) entry.kindindex = DeviceKind(type);
        if (entry.code != DOC_FF_CODE) entry.size = -1;
        return;
    }
    ++mOtherLines;
    if ((serverType == 11 || serverType == 18) && IsDOSLine(line)) {
        ParseDOSLine(line, mDates, entry);
        ++mUnixLines;
        --mOtherLines;
    } else if (serverType == 1 && StartsWith(line, " ->  -> ")) {
        entry.code = ALIAS_FF_CODE;
        ++mUnixLines;
        --mOtherLines;
        const size_t slash = line.rfind('/');
        if (slash != std::string::npos && slash > 0) line.erase(0, slash + 1);
    } else if (noEntryYet) {
        if (ServerTypeKnown() && !StartsWith(line, "total ") && line.find("not available") != std::string::npos) {
            SetServerType(0);
        } else if (StartsWith(line, "total ") || StartsWith(line, "totalt ") || StartsWith(line, "totale ") ||
                   StartsWith(line, "Gesamt ") || ContainsNoCase(line, "no such device")) {
            --mOtherLines;
            line.clear();
        }
    }
}

// False when the line is not an entry.
bool ListingParser::ParseVMSLine(std::string& line, CodedFFname& entry, bool detailed, bool noEntryYet,
                                 uint32_t encoding, bool lowerCaseVMSNames, bool stripVMSVersions)
{
    if (detailed && LooksLikeUnixPermissions(line.c_str())) {
        entry.code = (line[0] == 'd' || line[0] == 'D') ? FOLDER_FF_CODE : DOC_FF_CODE;
        ParseDate(line, 2, encoding, *mNames, entry);
        if (entry.code == FOLDER_FF_CODE) entry.size = -1;
        return true;
    }
    if (mVMSPending && IsWhite(line[0])) {
        line = mVMSName + line;
    }
    mVMSPending = false;

    if (noEntryYet && detailed) {
        const std::string_view heading =
            StartsWith(line, "Directory ") ? std::string_view(line).substr(10) : std::string_view(line);
        if (!heading.empty() && heading.find_first_of(" \t") == std::string_view::npos && heading.back() == ']') {
            return false;
        }
    }
    if (detailed) {
        if (StartsWith(line, "Total of ")) return false;
        size_t nameEnd = 0;
        while (nameEnd < line.size() && !IsWhite(line[nameEnd])) ++nameEnd;
        const std::string_view rest = std::string_view(line).substr(nameEnd);
        const size_t dash = rest.find('-');
        if (nameEnd == line.size() || dash == std::string_view::npos) {
            mVMSName = line.substr(0, nameEnd);
            mVMSPending = true;
            return false;
        }
        // "24-DEC-2019 12:34:56": the day is the number just before the dash.
        size_t dayStart = dash;
        while (dayStart > 0 && IsDigit(rest[dayStart - 1])) --dayStart;
        const int month = MonthFromName(rest.substr(dash + 1, 3));
        Cursor c(rest, dayStart);
        int64_t day = 0, year = 0, hour = 0, minute = 0, second = 0;
        c.nextNumber(day);
        c.nextNumber(year);
        c.nextNumber(hour);
        c.nextNumber(minute);
        if (c.at() == ':') c.nextNumber(second);
        if (second < 60 && minute < 60 && hour < 24 && day >= 1 && day <= 31 && month >= 1 && month <= 12 &&
            year >= 1960 && year <= 3000) {
            entry.ldate = mDates.Seconds(year, month, day, hour, minute, second);
        }
        c.skipWhite();
        size_t ownerEnd = c.position();
        while (ownerEnd < rest.size() && !IsWhite(rest[ownerEnd])) ++ownerEnd;
        const std::string_view owner = rest.substr(c.position(), ownerEnd - c.position());
        if (!owner.empty()) entry.ownerindex = InternName(*mNames, owner, encoding);
        line.resize(nameEnd);
    }
    entry.code = MakeVMSFolderName(line) ? FOLDER_FF_CODE : DOC_FF_CODE;
    if (lowerCaseVMSNames) {
        for (char& ch : line) ch = Lower(ch);
    }
    if (stripVMSVersions) StripVMSVersion(line);
    return true;
}

void ListingParser::ParseLine(CodedFFname& entry, bool detailed, bool noEntryYet, uint32_t encoding,
                              bool lowerCaseVMSNames, bool stripVMSVersions, bool factsLine, bool maybeFacts)
{
    // ParseText copies the line before it writes the entry.
    const std::string_view text(entry.name, strnlen(entry.name, sizeof entry.name));
    ParseText(entry, text, detailed, noEntryYet, encoding, lowerCaseVMSNames, stripVMSVersions, factsLine, maybeFacts);
}

void ListingParser::ParseText(CodedFFname& entry, std::string_view text, bool detailed, bool noEntryYet,
                              uint32_t encoding, bool lowerCaseVMSNames, bool stripVMSVersions, bool factsLine,
                              bool maybeFacts, const NameDecoder& decodeName)
{
    mTooLongName.clear();
    size_t skip = 0;
    while (skip < text.size() && (text[skip] == '\r' || text[skip] == '\n')) ++skip;
    if (skip == text.size()) {
        // Only line ends: no entry (the name must not keep them).
        entry.name[0] = '\0';
        return;
    }
    // One buffer for every line: no allocation per line.
    std::string& line = mLine;
    line.clear();
    line.append(text.substr(skip));

    entry.code = UNKNOWN_FF_CODE;
    entry.ldate = 0;
    entry.size = -1;
    entry.permissions = 0;
    entry.kindindex = 0;
    entry.ownerindex = 0;
    entry.groupindex = 0;

    const auto finish = [this, &entry](const std::string& name) {
        if (name.size() >= sizeof entry.name) {
            mTooLongName = name;
            entry.name[0] = '\0';
            return;
        }
        std::memcpy(entry.name, name.c_str(), name.size() + 1);
        if (entry.code != DOC_FF_CODE) entry.size = -1;
    };

    // Fact names come from replies the engine has read as text already;
    // EPLF names come as the listing has them.
    if (factsLine || (maybeFacts && LooksLikeFactLine(line))) {
        if (!ParseFacts(line, entry)) line.clear();
        finish(line);
        return;
    }
    if (detailed && line[0] == '+' && ParseEPLF(line, entry)) {
        if (decodeName) line = decodeName(line);
        finish(line);
        return;
    }

    const int serverType = GetServerType();
    switch (FormatOfServerType(serverType)) {
    case Format::Unix:
        if (detailed) ParseUnixTypeLine(line, entry, serverType, noEntryYet, encoding);
        break;
    case Format::VMS:
        if (!ParseVMSLine(line, entry, detailed, noEntryYet, encoding, lowerCaseVMSNames, stripVMSVersions)) {
            line.clear();
        }
        break;
    case Format::VMCMS:
        entry.code = DOC_FF_CODE;
        if (detailed) ParseVMCMSLine(line, mDates, entry);
        break;
    case Format::NameOnly:
        if (!line.empty() && line.back() == '/') {
            line.pop_back();
            entry.code = FOLDER_FF_CODE;
        } else {
            entry.code = DOC_FF_CODE;
        }
        break;
    case Format::None:
        break;
    }

    if (line.empty()) {
        finish(line);
        return;
    }
    if (decodeName)
        line = decodeName(line);
    else if (!PassesUnconverted(line, encoding))
        line = Converted(line, encoding, false);
    if (!line.empty() && line[0] == ' ' && IgnoreLeadingFilenameSpace.Get()) line.erase(0, 1);
    finish(line);
}
