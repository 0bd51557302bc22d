/*
 * Converts moments between whole seconds since 1904, platform dates, calendar records and the
 * split 48-bit form. Conversions to calendar fields all end in DateToDateTimeRec, which breaks the
 * date down in local time; conversions from fields share FieldsOf and differ only in whether
 * mktime or timegm reads them. The current time enters through CurrentMacSeconds alone.
 */
#include "core/dates1904.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace {

void FillDateTimeRec(const std::tm& fields, DateTimeRec& record)
{
    record.year = static_cast<int16_t>(fields.tm_year + 1900);
    record.month = static_cast<int16_t>(fields.tm_mon + 1);
    record.day = static_cast<int16_t>(fields.tm_mday);
    record.hour = static_cast<int16_t>(fields.tm_hour);
    record.minute = static_cast<int16_t>(fields.tm_min);
    record.second = static_cast<int16_t>(fields.tm_sec);
    record.dayOfWeek = static_cast<int16_t>(fields.tm_wday + 1);
}

// Takes year to second only; era, dayOfWeek and the rest of the record are ignored. Out-of-range
// values are left for mktime and timegm to normalise, so month 13 of 2023 becomes January 2024.
std::tm FieldsOf(const LongDateRec& record)
{
    std::tm fields{};
    fields.tm_year = record.year - 1900;
    fields.tm_mon = record.month - 1;
    fields.tm_mday = record.day;
    fields.tm_hour = record.hour;
    fields.tm_min = record.minute;
    fields.tm_sec = record.second;
    fields.tm_isdst = -1;  // let the time zone decide whether summer time applies
    return fields;
}

}  // namespace

platform::DateRef DateFromMacSeconds(int64_t macSeconds)
{
    return platform::Date::Create(static_cast<double>(macSeconds - kMacEpochToReferenceDate));
}

int64_t CurrentMacSeconds()
{
    using namespace std::chrono;
    int64_t nanoseconds = duration_cast<std::chrono::nanoseconds>(system_clock::now().time_since_epoch()).count();
    // Integer division truncates toward zero, as the interval since the
    // reference date is truncated.
    int64_t sinceReference = (nanoseconds - kUnixEpochToReferenceDate * 1'000'000'000) / 1'000'000'000;
    return sinceReference + kMacEpochToReferenceDate;
}

int64_t GetMacSeconds(uint32_t& lowSeconds)
{
    int64_t seconds = CurrentMacSeconds();
    // Wraps at 4294967296, reached in February 2040; from then on only the returned value is
    // complete.
    lowSeconds = static_cast<uint32_t>(seconds);
    return seconds;
}

void DateToDateTimeRec(const platform::DateRef& date, DateTimeRec& record)
{
    // The calendar second that holds the moment: floor, also before 1970.
    auto unixSeconds = static_cast<std::time_t>(std::floor(date->unixTime()));
    std::tm fields{};
    localtime_r(&unixSeconds, &fields);
    FillDateTimeRec(fields, record);
}

void MacSecondsToDateTimeRec(uint32_t macSeconds, DateTimeRec& record)
{
    // Widening from unsigned keeps the value positive even with the top bit set, as it is for
    // dates from 1972 on.
    DateToDateTimeRec(DateFromMacSeconds(static_cast<int64_t>(macSeconds)), record);
}

void GetCurrentDateTimeRec(DateTimeRec& record)
{
    DateToDateTimeRec(DateFromMacSeconds(CurrentMacSeconds()), record);
}

void LongDateRecToMacSeconds(const LongDateRec& record, int64_t& macSeconds)
{
    std::tm fields = FieldsOf(record);
    macSeconds = MacSecondsFromUnixTime(static_cast<int64_t>(std::mktime(&fields)));
}

void GMTLongDateRecToMacSeconds(const LongDateRec& record, int64_t& macSeconds)
{
    std::tm fields = FieldsOf(record);
    macSeconds = MacSecondsFromUnixTime(static_cast<int64_t>(timegm(&fields)));
}

void MacSecondsToUTCDateTime(int64_t macSeconds, UTCDateTime& dateTime)
{
    // Values from 0 to 2^48 - 1 survive the round trip through UTCDateTimeToMacSeconds; higher
    // bits are dropped. 4294967301 splits into highSeconds 1 and lowSeconds 5.
    auto bits = static_cast<uint64_t>(macSeconds);
    dateTime.highSeconds = static_cast<uint16_t>(bits >> 32);
    dateTime.lowSeconds = static_cast<uint32_t>(bits);
    dateTime.fraction = 0;
}

int64_t UTCDateTimeToMacSeconds(const UTCDateTime& dateTime)
{
    // highSeconds is widened before the shift, because the int it would otherwise promote to
    // cannot be shifted by 32. The fraction is ignored.
    return static_cast<int64_t>(static_cast<uint64_t>(dateTime.highSeconds) << 32 | dateTime.lowSeconds);
}

int32_t GetCurrentUTCDateTime(UTCDateTime& dateTime)
{
    MacSecondsToUTCDateTime(CurrentMacSeconds(), dateTime);
    return 0;
}
