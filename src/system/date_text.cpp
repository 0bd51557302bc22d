#include "system/date_text.h"

#include "core/transcript_text.h"
#include "system/number_text_locale.h"

#include <unicode/datefmt.h>
#include <unicode/timezone.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

// Seconds from 1 January 1904 to 1 January 1970.
constexpr int64_t kMacEpochToUnixEpoch = 2082844800;
constexpr size_t kTimestampDigits = 14;

std::string ISO8601Text(int64_t macSeconds)
{
    const std::time_t unixSeconds = static_cast<std::time_t>(macSeconds - kMacEpochToUnixEpoch);
    std::tm fields{};
    if (gmtime_r(&unixSeconds, &fields) == nullptr) return {};
    char text[64];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &fields);
    return std::string(text, length);
}

bool ReadField(const char* digits, size_t count, int& value)
{
    value = 0;
    for (size_t i = 0; i < count; ++i) {
        if (digits[i] < '0' || digits[i] > '9') return false;
        value = value * 10 + (digits[i] - '0');
    }
    return true;
}

}  // namespace

Utilities::CFStringRef formatDateForDisplay(int64_t macSeconds, bool withTime)
{
    return platform::String::Create(formatDateForDisplayString(macSeconds, withTime));
}

std::string formatDateForDisplayString(int64_t macSeconds, bool withTime)
{
    const icu::Locale locale(Utilities::FormattingLocaleName("LC_TIME").c_str());
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
        icu::DateFormat::kShort, withTime ? icu::DateFormat::kShort : icu::DateFormat::kNone, locale));
    if (!format) return ISO8601Text(macSeconds);
    format->adoptTimeZone(icu::TimeZone::createDefault());
    icu::UnicodeString text;
    format->format(static_cast<UDate>(macSeconds - kMacEpochToUnixEpoch) * 1000.0, text);
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

void formatDateForDisplayC(int64_t macSeconds, bool withTime, char* text, size_t size)
{
    Utilities::CopyUTF8Bounded(text, size, formatDateForDisplayString(macSeconds, withTime));
}

Utilities::CFStringRef currentTimeISO8601()
{
    return formatISO8601(CurrentMacSeconds());
}

const char* currentTimeISO8601C()
{
    static char text[32];
    formatISO8601C(CurrentMacSeconds(), text, sizeof text);
    return text;
}

Utilities::CFStringRef formatISO8601(int64_t macSeconds)
{
    return platform::String::Create(ISO8601Text(macSeconds));
}

std::string formatISO8601String(int64_t macSeconds)
{
    return ISO8601Text(macSeconds);
}

void formatISO8601C(int64_t macSeconds, char* text, size_t size)
{
    Utilities::CopyUTF8Bounded(text, size, ISO8601Text(macSeconds));
}

int64_t parseServerTimestamp(const char* text)
{
    char repaired[20];
    if (std::strncmp(text, "1910", 4) == 0 && std::strlen(text) >= 15) {
        // "19" followed by the years since 1900: "19101" is 2001.
        std::snprintf(repaired, sizeof repaired, "200%s", text + 4);
        text = repaired;
    }
    for (size_t i = 0; i < kTimestampDigits; ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;  // also the end of the text
    }
    int year, month, day, hour, minute, second;
    ReadField(text, 4, year);
    ReadField(text + 4, 2, month);
    ReadField(text + 6, 2, day);
    ReadField(text + 8, 2, hour);
    ReadField(text + 10, 2, minute);
    ReadField(text + 12, 2, second);
    if (year < 1970 || year > 2040 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
        second > 59) {
        return 0;
    }
    LongDateRec record{};
    record.era = 0;
    record.year = static_cast<int16_t>(year);
    record.month = static_cast<int16_t>(month);
    record.day = static_cast<int16_t>(day);
    record.hour = static_cast<int16_t>(hour);
    record.minute = static_cast<int16_t>(minute);
    record.second = static_cast<int16_t>(second);
    int64_t macSeconds = 0;
    GMTLongDateRecToMacSeconds(record, macSeconds);
    return macSeconds;
}

size_t formatServerTimestamp(int64_t macSeconds, bool withSeconds, char* text)
{
    const std::time_t unixSeconds = static_cast<std::time_t>(macSeconds - kMacEpochToUnixEpoch);
    std::tm fields{};
    if (gmtime_r(&unixSeconds, &fields) == nullptr) {
        text[0] = '\0';
        return 0;
    }
    // Digits only, so the locale plays no part.
    return std::strftime(text, 16, withSeconds ? "%Y%m%d%H%M%S" : "%Y%m%d%H%M", &fields);
}

void makeUTCDateTime(UTCDateTime& dateTime, uint32_t macSeconds)
{
    dateTime.highSeconds = 0;
    dateTime.lowSeconds = macSeconds;
    dateTime.fraction = 0;
}

int64_t utcDateTimeToSeconds(UTCDateTime dateTime)
{
    return (static_cast<int64_t>(dateTime.highSeconds) << 32) | dateTime.lowSeconds;
}

bool sameUTCDateTime(UTCDateTime first, UTCDateTime second)
{
    return first.highSeconds == second.highSeconds && first.lowSeconds == second.lowSeconds &&
           first.fraction == second.fraction;
}
