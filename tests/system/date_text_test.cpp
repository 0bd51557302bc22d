#include "system/date_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

constexpr int64_t kMacEpochToUnixEpoch = 2082844800;

// The seconds since 1904 of a UTC moment.
int64_t MacSeconds(int year, int month, int day, int hour, int minute, int second)
{
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return int64_t(timegm(&fields)) + kMacEpochToUnixEpoch;
}

TEST(ServerTimestamps, AreReadAsUTCWithinTheirRange)
{
    const struct {
        const char* text;
        int64_t seconds;
    } cases[] = {
        {"20240102030405", MacSeconds(2024, 1, 2, 3, 4, 5)},
        {"20240102030405.123", MacSeconds(2024, 1, 2, 3, 4, 5)},
        {"191010102030405", MacSeconds(2001, 1, 2, 3, 4, 5)},  // "19" and the years since 1900
        {"19700101000000", MacSeconds(1970, 1, 1, 0, 0, 0)},
        {"20401231235959", MacSeconds(2040, 12, 31, 23, 59, 59)},
        {"202401020304", 0},  // no seconds
        {"19691231235959", 0},
        {"20410101000000", 0},
        {"20241302030405", 0},
        {"20240100030405", 0},
        {"20240102240405", 0},
        {"20240102036005", 0},
        {"20240102030460", 0},
        {"2024010203040x", 0},
        {"2024\xD9\xA1" "0102030405", 0},  // a digit of another script
        {"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseServerTimestamp(c.text), c.seconds);
    }
}

TEST(ServerTimestamps, AreWrittenAsTheirDigits)
{
    char text[16];
    const int64_t moment = MacSeconds(2024, 1, 2, 3, 4, 5);
    EXPECT_EQ(formatServerTimestamp(moment, true, text), 14u);
    EXPECT_STREQ(text, "20240102030405");
    EXPECT_EQ(formatServerTimestamp(moment, false, text), 12u);
    EXPECT_STREQ(text, "202401020304");
    EXPECT_EQ(parseServerTimestamp("20240102030405"), moment) << "written and read back";
}

TEST(ISO8601Dates, AreUTCInternetDates)
{
    EXPECT_EQ(formatISO8601String(MacSeconds(2001, 2, 3, 4, 5, 6)), "2001-02-03T04:05:06Z");
    char text[32];
    formatISO8601C(MacSeconds(1904, 1, 1, 0, 0, 0), text, sizeof text);
    EXPECT_STREQ(text, "1904-01-01T00:00:00Z");
    char small[11];
    formatISO8601C(MacSeconds(2001, 2, 3, 4, 5, 6), small, sizeof small);
    EXPECT_STREQ(small, "2001-02-03") << "cut to the buffer";
    const std::string now = currentTimeISO8601C();
    EXPECT_EQ(now.size(), 20u);
    EXPECT_EQ(now.back(), 'Z');
    EXPECT_EQ(currentTimeISO8601()->utf8().size(), 20u);
}

TEST(DisplayDates, UseTheShortStylesOfTheLocaleAndTimeZone)
{
    ::setenv("LC_ALL", "en_US.UTF-8", 1);
    ::setenv("TZ", "UTC", 1);
    tzset();
    const int64_t moment = MacSeconds(2024, 1, 2, 15, 4, 5);
    EXPECT_EQ(formatDateForDisplayString(moment, false), "1/2/24");
    const std::string withTime = formatDateForDisplayString(moment, true);
    EXPECT_EQ(withTime.rfind("1/2/24, 3:04", 0), 0u) << withTime;
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EQ(formatDateForDisplayString(moment, false), "02.01.24");
    EXPECT_EQ(formatDateForDisplayString(moment, true), "02.01.24, 15:04");
    char text[6];
    formatDateForDisplayC(moment, false, text, sizeof text);
    EXPECT_STREQ(text, "02.01");
    ::unsetenv("LC_ALL");
    ::unsetenv("TZ");
}

TEST(FileSystemDates, KeepTheirSecondsAndFraction)
{
    UTCDateTime date{};
    makeUTCDateTime(date, 0xFFFFFFFFu);
    EXPECT_EQ(date.highSeconds, 0);
    EXPECT_EQ(date.fraction, 0);
    EXPECT_EQ(utcDateTimeToSeconds(date), 0xFFFFFFFFll);

    UTCDateTime later = date;
    later.highSeconds = 1;
    EXPECT_EQ(utcDateTimeToSeconds(later), 0x1FFFFFFFFll);
    EXPECT_TRUE(sameUTCDateTime(date, date));
    EXPECT_FALSE(sameUTCDateTime(date, later));
    UTCDateTime fraction = date;
    fraction.fraction = 1;
    EXPECT_FALSE(sameUTCDateTime(date, fraction)) << "a fraction of a second is a change";
}

}  // namespace
