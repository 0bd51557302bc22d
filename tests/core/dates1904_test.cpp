/*
 * Converts between seconds counted from the start of 1904 and dates, calendar records and the
 * split UTCDateTime form. Expected values are written out as numbers, so the epoch offsets are
 * checked independently of the code under test. Conversions through local fields depend on the
 * process-wide TZ setting, so the tests that use them hold a TimeZone object for their whole body.
 */
#include "core/dates1904.h"

#include <gtest/gtest.h>

#include <chrono>

#include <cstdlib>
#include <optional>
#include <ctime>
#include <string>

namespace {

// Runs a test body in a time zone given as a POSIX rule, so no zone files are needed.
class TimeZone {
public:
    explicit TimeZone(const char* rule)
    {
        // The old value is copied into a string before setenv, because the pointer from getenv may
        // no longer be valid once the environment changes.
        if (const char* old = std::getenv("TZ")) mOld = old;
        setenv("TZ", rule, 1);
        // The C library keeps its own idea of the zone; tzset makes it read TZ again.
        tzset();
    }
    ~TimeZone()
    {
        // An unset TZ and an empty one mean different things, so a variable that was absent before
        // is removed and not set to "".
        if (mOld) setenv("TZ", mOld->c_str(), 1); else unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> mOld;
};

LongDateRec LongDate(int year, int month, int day, int hour, int minute, int second)
{
    // The braces zero the fields that are not assigned below, so the conversions do not read
    // indeterminate values.
    LongDateRec record{};
    record.year = static_cast<int16_t>(year);
    record.month = static_cast<int16_t>(month);
    record.day = static_cast<int16_t>(day);
    record.hour = static_cast<int16_t>(hour);
    record.minute = static_cast<int16_t>(minute);
    record.second = static_cast<int16_t>(second);
    return record;
}

TEST(Dates1904, MacSecondsCountFromTheStartOf1904)
{
    // From 1904 to 2001 there are 97 years with 25 leap days: 97 * 365 + 25 = 35430 days, and
    // 35430 * 86400 = 3061152000 seconds.
    EXPECT_EQ(DateFromMacSeconds(3061152000)->secondsSince2001(), 0.0);
    EXPECT_EQ(DateFromMacSeconds(0)->secondsSince2001(), -3061152000.0);
    // From 1904 to 1970 there are 66 years with 17 leap days, which is 24107 days or 2082844800
    // seconds.
    EXPECT_EQ(DateFromMacSeconds(0)->unixTime(), -2082844800.0);

    int64_t seconds = 0;
    GMTLongDateRecToMacSeconds(LongDate(1904, 1, 1, 0, 0, 0), seconds);
    EXPECT_EQ(seconds, 0);
}

TEST(Dates1904, GMTFieldsIgnoreTheTimeZoneAndLocalFieldsUseIt)
{
    TimeZone zone("LDL-3");  // three hours east of UTC, no summer time
    int64_t gmt = 0;
    GMTLongDateRecToMacSeconds(LongDate(2001, 1, 1, 0, 0, 0), gmt);
    EXPECT_EQ(gmt, 3061152000);
    int64_t local = 0;
    LongDateRecToMacSeconds(LongDate(2001, 1, 1, 0, 0, 0), local);
    // Midnight in this zone is 21:00 UTC of the day before, so the count is three hours smaller
    // than for the same fields read as GMT.
    EXPECT_EQ(local, 3061152000 - 3 * 3600);
}

TEST(Dates1904, CalendarFieldsOfMacSeconds)
{
    TimeZone zone("UTC0");
    // The last field is the day of the week counted from Sunday as 1, which makes Monday 2 and
    // Friday 6.
    const struct {
        uint32_t seconds;
        DateTimeRec fields;
    } cases[] = {
        {0, {1904, 1, 1, 0, 0, 0, 6}},                    // a Friday
        {3061152000u, {2001, 1, 1, 0, 0, 0, 2}},          // a Monday
        {0xFFFFFFFFu, {2040, 2, 6, 6, 28, 15, 2}},        // the last 32-bit second
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        DateTimeRec record{};
        MacSecondsToDateTimeRec(c.seconds, record);
        EXPECT_EQ(record.year, c.fields.year);
        EXPECT_EQ(record.month, c.fields.month);
        EXPECT_EQ(record.day, c.fields.day);
        EXPECT_EQ(record.hour, c.fields.hour);
        EXPECT_EQ(record.minute, c.fields.minute);
        EXPECT_EQ(record.second, c.fields.second);
        EXPECT_EQ(record.dayOfWeek, c.fields.dayOfWeek);
    }
    // A moment within a second belongs to that second, also before 1970.
    DateTimeRec record{};
    // Half a second before 1970 must round down to 23:59:59 on 31 December 1969. Truncating toward
    // zero would give the first second of 1970.
    DateToDateTimeRec(platform::Date::FromUnixTime(-0.5), record);
    EXPECT_EQ(record.year, 1969);
    EXPECT_EQ(record.second, 59);
}

TEST(Dates1904, UTCDateTimeKeeps48BitsOfSeconds)
{
    // The values lie on both sides of the 32-bit limit: 0xFFFFFFFF fills the low part alone, while
    // 0x100000000 needs a high part of 1 and a low part of 0.
    for (int64_t seconds : {int64_t{0}, int64_t{3061152000}, int64_t{0xFFFFFFFF}, int64_t{0x100000000},
                            (int64_t{1} << 48) - 1}) {
        SCOPED_TRACE(seconds);
        // Starting from nonzero fields shows that the conversion overwrites what was there, the
        // fraction included.
        UTCDateTime dateTime{1, 2, 3};
        MacSecondsToUTCDateTime(seconds, dateTime);
        EXPECT_EQ(dateTime.fraction, 0);
        EXPECT_EQ(UTCDateTimeToMacSeconds(dateTime), seconds);
    }
    // A fraction of 0x8000 is half the 16-bit range, and the result stays 5: the fraction is
    // dropped, not rounded.
    UTCDateTime withFraction{0, 5, 0x8000};
    EXPECT_EQ(UTCDateTimeToMacSeconds(withFraction), 5);
}

TEST(Dates1904, CurrentMacSecondsIsTheClockInWholeSeconds)
{
    // The same clock as the one read: time() may lag it by a tick at a
    // second's turn.
    const auto unixSeconds = [] {
        return int64_t(std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                           .count());
    };
    int64_t before = unixSeconds() + 2082844800;
    uint32_t low = 0;
    int64_t now = GetMacSeconds(low);
    int64_t after = unixSeconds() + 2082844800;
    // The clock is read before and after the call, so the result is bounded without assuming that
    // all three reads fall in the same second.
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    // The return value keeps the full count while the output parameter holds its low 32 bits.
    EXPECT_EQ(low, static_cast<uint32_t>(now));
    UTCDateTime dateTime{};
    EXPECT_EQ(GetCurrentUTCDateTime(dateTime), 0);
    EXPECT_GE(UTCDateTimeToMacSeconds(dateTime), now);
}

}  // namespace
