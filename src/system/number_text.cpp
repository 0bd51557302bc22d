/*
 * Turns numbers into text for users and servers, and reads numbers back out of text. A byte count
 * picks a row of a threshold table, is divided by that row's unit and is put into a localized
 * format; its number parts come from ICU formatters cached per thread. The counted-string
 * functions build an ordinary string first and then copy it. Port and address texts, digit parsing
 * and the CRC use neither the locale nor the cache.
 */
#include "system/number_text.h"

#include "core/localized_string.h"
#include "system/number_text_locale.h"
#include "system/number_text_settings.h"

#include <boost/format.hpp>

#include <unicode/numberformatter.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>

namespace {

// The long format takes the quotient first and the total second, the short one just the quotient.
// The digit fields are maximums, so 1.50 shows as 1.5.
struct ByteCountRow {
    int power;         // the divisor is the unit to this power
    uint64_t factor;   // the row applies from factor × divisor on
    const char* longFormat;
    int longDigits;
    const char* longComment;
    const char* shortFormat;
    int shortDigits;
    const char* shortComment;
};

// Tried from the top; the first row whose threshold the count reaches decides.
constexpr ByteCountRow kByteCountRows[] = {
    {6, 10, "%s EB (%s bytes)", 1,
     "Friendly byte count format for byte counts >= 10EB; %1% = count in EB, %2% = total count", "%s EB", 1,
     "Short friendly byte count format for byte counts >= 10EB; %1% = count in EB"},
    {6, 1, "%s EB (%s bytes)", 2,
     "Friendly byte count format for byte counts >= 1EB; %1% = count in EB, %2% = total count", "%s EB", 2,
     "Short friendly byte count format for byte counts >= 1EB; %1% = count in EB"},
    {5, 1, "%s PB (%s bytes)", 2,
     "Friendly byte count format for byte counts >= 1PB; %1% = count in PB, %2% = total count", "%s PB", 2,
     "Short friendly byte count format for byte counts >= 1PB; %1% = count in PB"},
    {4, 1, "%s TB (%s bytes)", 2,
     "Friendly byte count format for byte counts >= 1TB; %1% = count in TB, %2% = total count", "%s TB", 2,
     "Short friendly byte count format for byte counts >= 1TB; %1% = count in TB"},
    {3, 1, "%s GB (%s bytes)", 1,
     "Friendly byte count format for byte counts >= 1GB; %1% = count in GB, %2% = total count", "%s GB", 2,
     "Short friendly byte count format for byte counts >= 1GB; %1% = count in GB"},
    {2, 1, "%s MB (%s bytes)", 1,
     "Friendly byte count format for byte counts >= 1MB; %1% = count in MB, %2% = total count", "%s MB", 1,
     "Short friendly byte count format for byte counts >= 1MB; %1% = count in MB"},
    {1, 1, "%s KB (%s bytes)", 2,
     "Friendly byte count format for byte counts >= 1KB; %1% = count in KB, %2% = total count", "%s KB", 1,
     "Short friendly byte count format for byte counts >= 1KB; %1% = count in KB"},
};

constexpr const char* kBytesFormat = "%s bytes";
constexpr const char* kBytesComment = "Friendly byte count format for byte counts < 1KB; %1% = total count";
constexpr const char* kShortBytesComment = "Short friendly byte count format for byte counts  < 1KB; %1% = count in bytes";

// Exact for the table's powers: 1024 to the 6th is 2^60, which fits 64 bits, while 1000 to the 7th
// would not.
uint64_t Power(uint64_t unit, int power)
{
    uint64_t value = 1;
    for (int i = 0; i < power; ++i) value *= unit;
    return value;
}

// The quotient as the byte-count texts show it: computed in single
// precision, the divisor built by repeated single-precision products.
double Quotient(uint64_t count, uint64_t unit, int power)
{
    // Single precision can decide the last digit shown: 1,450,000 over 1000² becomes slightly more
    // than 1.45, so one digit gives 1.5. Computing in double could change such texts.
    float divisor = 1.0f;
    for (int i = 0; i < power; ++i) divisor *= static_cast<float>(unit);
    return static_cast<double>(static_cast<float>(count) / divisor);
}

const ByteCountRow* RowFor(uint64_t count, uint64_t unit)
{
    for (const ByteCountRow& row : kByteCountRows) {
        // Whole-number division makes the threshold exact, before any rounding. With unit 1000,
        // 999,999 stays in the KB row and its rounded quotient reads "1000 KB"; 999 reaches no
        // row.
        if (count / Power(unit, row.power) >= row.factor) return &row;
    }
    return nullptr;
}

uint64_t ByteCountUnit()
{
    return Utilities::KilobyteIs1024BytesSetting() ? 1024 : 1000;
}

// The formatter for grouped whole numbers (fractionDigits -1) or for at most
// that many fraction digits, ungrouped, halves to even, in the user's
// locale. Making a formatter costs far more than formatting with it (a
// listing formats a size per row), so each thread keeps the ones it made
// until the locale changes.
const icu::number::LocalizedNumberFormatter& CachedFormatter(int fractionDigits)
{
    thread_local std::string locale;
    thread_local std::map<int, icu::number::LocalizedNumberFormatter> formatters;
    // Looked up on each call, so a changed environment takes effect with the next number formatted
    // in this thread.
    const std::string current = Utilities::FormattingLocaleName("LC_NUMERIC");
    if (current != locale) {
        // This ends the life of references returned earlier, so a caller must use its formatter at
        // once and not keep it across another call.
        formatters.clear();
        locale = current;
    }
    const auto found = formatters.find(fractionDigits);
    if (found != formatters.end()) return found->second;
    icu::number::LocalizedNumberFormatter formatter =
        icu::number::NumberFormatter::withLocale(icu::Locale(current.c_str()));
    if (fractionDigits >= 0) {
        formatter = formatter.precision(icu::number::Precision::maxFraction(fractionDigits))
                        .grouping(UNUM_GROUPING_OFF)
                        .roundingMode(UNUM_ROUND_HALFEVEN);
    }
    return formatters.emplace(fractionDigits, std::move(formatter)).first->second;
}

std::string ToUTF8(const icu::UnicodeString& text)
{
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

// The length has to fit the first byte, so text past 255 bytes is dropped. No NUL is added; the
// buffer needs one byte more than the text stored.
void StoreCounted(const std::string& text, StringPtr counted)
{
    const size_t length = std::min<size_t>(text.size(), 255);
    counted[0] = static_cast<unsigned char>(length);
    std::memcpy(counted + 1, text.data(), length);
}

// Each entry is the CRC of one byte, worked out bit by bit. For byte 1, seven shifts bring 0x0100
// to 0x8000; the eighth pushes the bit out and leaves 0x1021.
constexpr std::array<uint16_t, 256> MakeCRC16Table()
{
    std::array<uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        uint16_t crc = static_cast<uint16_t>(byte << 8);
        for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
        table[byte] = crc;
    }
    return table;
}

constexpr std::array<uint16_t, 256> kCRC16Table = MakeCRC16Table();

}  // namespace

std::string friendlyByteCount(uint64_t count)
{
    // Read once, so the row and the quotient use the same unit.
    const uint64_t unit = ByteCountUnit();
    const ByteCountRow* row = RowFor(count, unit);
    if (row == nullptr) {
        return (boost::format(LocalizedString(kBytesFormat, kBytesComment)) % formatNumberWithLocale(count)).str();
    }
    return (boost::format(LocalizedString(row->longFormat, row->longComment)) %
            formatDecimal(Quotient(count, unit, row->power), row->longDigits) % formatNumberWithLocale(count))
        .str();
}

std::string shortFriendlyByteCount(uint64_t count)
{
    const uint64_t unit = ByteCountUnit();
    const ByteCountRow* row = RowFor(count, unit);
    if (row == nullptr) {
        return (boost::format(LocalizedString(kBytesFormat, kShortBytesComment)) % formatNumberWithLocale(count)).str();
    }
    // Digits can differ from the long form: with unit 1000, 1,260,000,000 gives "1.26 GB" here and
    // "1.3 GB" there.
    return (boost::format(LocalizedString(row->shortFormat, row->shortComment)) %
            formatDecimal(Quotient(count, unit, row->power), row->shortDigits))
        .str();
}

std::string formatNumberWithLocale(uint64_t number)
{
    UErrorCode status = U_ZERO_ERROR;
    // Passed to ICU as decimal text because its integer calls take signed values, too small for
    // the upper half of the uint64_t range. The same digits serve as the result if ICU fails.
    const std::string digits = std::to_string(number);
    const icu::UnicodeString text =
        CachedFormatter(-1).formatDecimal(icu::StringPiece(digits), status).toString(status);
    return U_SUCCESS(status) ? ToUTF8(text) : digits;
}

void formatNumberWithLocalePascal(uint64_t number, StringPtr text)
{
    StoreCounted(formatNumberWithLocale(number), text);
}

void numberToPascalString(uint64_t number, StringPtr text)
{
    StoreCounted(std::to_string(number), text);
}

std::string formatDecimal(double number, int maximumFractionDigits)
{
    UErrorCode status = U_ZERO_ERROR;
    // Without the clamp, -1 would select the grouped whole-number formatter.
    const icu::UnicodeString text =
        CachedFormatter(std::max(0, maximumFractionDigits)).formatDouble(number, status).toString(status);
    if (U_SUCCESS(status)) return ToUTF8(text);
    char fallback[64];
    // Unlike the ICU text, this one keeps trailing zeros: 2.5 with two digits gives "2.50".
    std::snprintf(fallback, sizeof fallback, "%.*f", std::max(0, maximumFractionDigits), number);
    return fallback;
}

char numpunct_macos::do_decimal_point() const
{
    return '.';
}

char numpunct_macos::do_thousands_sep() const
{
    // Not inserted into numbers, since the inherited do_grouping returns an empty string.
    return ',';
}

// The facet starts with a reference count of 0, so the locale owns it. Later changes of the global
// locale have no effect here.
std::locale macOSNumpunctLocale()
{
    // Made once and kept for the whole run: streams made during exit still use it.
    static const std::locale* locale = new std::locale(std::locale(), new numpunct_macos);
    return *locale;
}

// The longest text has 23 characters, so 24 bytes always suffice.
int formatPortArgument(char* text, size_t size, uint32_t address, uint16_t port)
{
    return std::snprintf(text, size, "%d,%d,%d,%d,%d,%d", int(address >> 24 & 0xFF), int(address >> 16 & 0xFF),
                         int(address >> 8 & 0xFF), int(address & 0xFF), int(port >> 8), int(port & 0xFF));
}

// At most 15 characters, so 16 bytes suffice.
int formatIPv4Address(uint32_t address, char* text, size_t size)
{
    return std::snprintf(text, size, "%u.%u.%u.%u", unsigned(address >> 24 & 0xFF), unsigned(address >> 16 & 0xFF),
                         unsigned(address >> 8 & 0xFF), unsigned(address & 0xFF));
}

// Repeated calls with one index walk through a reply: "150 Opening (1234 bytes)" gives 150, then
// 1234. A starting index must not lie beyond the NUL.
std::optional<uint64_t> parseDecimalAt(const char* text, size_t* index)
{
    size_t i = index ? *index : 0;
    auto isDigit = [](char byte) { return byte >= '0' && byte <= '9'; };
    while (text[i] != '\0' && !isDigit(text[i])) ++i;
    uint64_t value = 0;
    bool overflow = false;
    for (; isDigit(text[i]); ++i) {
        const auto digit = static_cast<uint64_t>(text[i] - '0');
        // Tests value * 10 + digit against the maximum without computing it: after
        // 1844674407370955161 a 5 still fits, a 6 does not. The loop then runs on, so the index
        // still ends behind the whole run.
        if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) overflow = true;
        if (!overflow) value = value * 10 + digit;
    }
    if (index) *index = i;
    if (overflow) return std::nullopt;
    return value;
}

std::optional<uint64_t> parseDecimal64At(const char* text, size_t* index)
{
    return parseDecimalAt(text, index);
}

uint16_t updateCRC16(const void* bytes, long count, uint16_t crc)
{
    const auto* data = static_cast<const unsigned char*>(bytes);
    for (long i = 0; i < count; ++i) {
        // The CRC's high byte and the data byte pick the entry. Passing the result back in as crc
        // continues the sum over the next block.
        crc = static_cast<uint16_t>((crc << 8) ^ kCRC16Table[((crc >> 8) ^ data[i]) & 0xFF]);
    }
    return crc;
}

double secondsSinceMachTime(uint64_t monotonicNanoseconds)
{
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    // Subtracting whole nanoseconds first keeps short spans exact; a double holds whole numbers
    // exactly just up to 2^53, about 104 days of nanoseconds.
    return static_cast<double>(static_cast<uint64_t>(now) - monotonicNanoseconds) / 1e9;
}
