// Time counted the way the classic file system counts it: whole seconds since
// midnight, 1 January 1904, UTC (launch time, file dates, dates parsed from
// server listings), and its conversions to the platform's dates, calendar
// fields in local time or GMT, and the file system's 64-bit UTC date-time.
// Stateless; callable from any thread.
#pragma once

#include "platform/value.h"

#include <cstdint>

// Seconds between 1 January 1904 and 1 January 2001, the platform's reference date.
inline constexpr int64_t kMacEpochToReferenceDate = 3061152000;
// Seconds between 1 January 1970 (the C library's epoch) and 1 January 2001.
inline constexpr int64_t kUnixEpochToReferenceDate = 978307200;

inline constexpr int64_t MacSecondsFromUnixTime(int64_t unixSeconds)
{
    return unixSeconds - kUnixEpochToReferenceDate + kMacEpochToReferenceDate;
}

// Calendar fields; dayOfWeek counts 1 = Sunday to 7 = Saturday.
struct DateTimeRec {
    int16_t year;
    int16_t month;
    int16_t day;
    int16_t hour;
    int16_t minute;
    int16_t second;
    int16_t dayOfWeek;
};

// The long date record; only era to second are read or written here.
struct LongDateRec {
    int16_t era;
    int16_t year;
    int16_t month;
    int16_t day;
    int16_t hour;
    int16_t minute;
    int16_t second;
    int16_t dayOfWeek;
    int16_t dayOfYear;
    int16_t weekOfYear;
    int16_t pm;
    int16_t res1;
    int16_t res2;
    int16_t res3;
};

// The file system's date-time: 48 bits of seconds since 1904 and a fraction
// in 1/65536 seconds, 8 bytes with the classic two-byte alignment.
#pragma pack(push, 2)
struct UTCDateTime {
    uint16_t highSeconds;
    uint32_t lowSeconds;
    uint16_t fraction;
};
#pragma pack(pop)
static_assert(sizeof(UTCDateTime) == 8);

platform::DateRef DateFromMacSeconds(int64_t macSeconds);
// Now, truncated toward zero to whole seconds.
int64_t CurrentMacSeconds();
// Stores the low 32 bits of CurrentMacSeconds and returns the full value.
int64_t GetMacSeconds(uint32_t& lowSeconds);

// Calendar fields of a date in the user's time zone.
void DateToDateTimeRec(const platform::DateRef& date, DateTimeRec& record);
void MacSecondsToDateTimeRec(uint32_t macSeconds, DateTimeRec& record);
void GetCurrentDateTimeRec(DateTimeRec& record);

// The fields year to second read in the user's time zone, or as UTC.
void LongDateRecToMacSeconds(const LongDateRec& record, int64_t& macSeconds);
void GMTLongDateRecToMacSeconds(const LongDateRec& record, int64_t& macSeconds);

void MacSecondsToUTCDateTime(int64_t macSeconds, UTCDateTime& dateTime);
int64_t UTCDateTimeToMacSeconds(const UTCDateTime& dateTime);
// Always 0 (no error).
int32_t GetCurrentUTCDateTime(UTCDateTime& dateTime);
