/*
 * Converts calendar dates and times to Mac seconds and finds the year a second count falls in,
 * calling the date library as seldom as it can. Seconds looks in a small direct-mapped table, then
 * Midnight's map, and only then asks the library. YearOf builds on Seconds and remembers the last
 * year's bounds.
 */
#include "protocol/ftp/local_dates.h"

#include "core/dates1904.h"

#include <ctime>

namespace {

int64_t ThroughTheLibrary(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second)
{
    LongDateRec record{};
    record.year = int16_t(year);
    record.month = int16_t(month);
    record.day = int16_t(day);
    record.hour = int16_t(hour);
    record.minute = int16_t(minute);
    record.second = int16_t(second);
    int64_t seconds = 0;
    LongDateRecToMacSeconds(record, seconds);
    return seconds;
}

}  // namespace

int64_t LocalDates::Seconds(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second)
{
    if (year < 1 || year > 32767 || month < 1 || month > 12 || day < 1 || day > 31) return 0;
    // Day takes 5 bits, month 4, year the rest, so keys are unique and never 0: 2024-03-05 gives
    // 2024 * 512 + 3 * 32 + 5 = 1036389.
    const uint32_t key = uint32_t(year) << 9 | uint32_t(month) << 5 | uint32_t(day);
    static_assert(std::tuple_size_v<decltype(mRecent)> == 512);
    // The top 9 bits of the 32-bit product give a slot from 0 to 511; colliding days overwrite
    // each other.
    RecentDay& recent = mRecent[(key * 2654435761u) >> 23];
    if (recent.key != key) recent = {key, Midnight(year, month, day, key)};
    const bool inTheDay = hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
    if (recent.midnight == kOffsetChanges || !inTheDay) {
        return ThroughTheLibrary(year, month, day, hour, minute, second);
    }
    return recent.midnight + hour * 3600 + minute * 60 + second;
}

int64_t LocalDates::Midnight(int64_t year, int64_t month, int64_t day, uint32_t key)
{
    auto found = mMidnights.find(key);
    if (found == mMidnights.end()) {
        if (mMidnights.size() >= kMaximumDays) mMidnights.clear();
        const int64_t midnight = ThroughTheLibrary(year, month, day, 0, 0, 0);
        // A day whose clock shifts does not span 86399 seconds here, so adding hours to its
        // midnight would go wrong; the marker sends its times to the library.
        const int64_t last = ThroughTheLibrary(year, month, day, 23, 59, 59);
        found = mMidnights.emplace(key, last - midnight == 86399 ? midnight : kOffsetChanges).first;
    }
    return found->second;
}

int LocalDates::YearOf(int64_t macSeconds)
{
    if (macSeconds >= mYearStart && macSeconds < mYearEnd) return mYear;
    const std::time_t unixSeconds = std::time_t(macSeconds - 2082844800);
    std::tm utc{};
    gmtime_r(&unixSeconds, &utc);
    int year = utc.tm_year + 1900;
    // The UTC year can be one off from the year by Seconds near New Year, hence the step either
    // way.
    if (macSeconds < Seconds(year, 1, 1, 0, 0, 0)) {
        --year;
    } else if (macSeconds >= Seconds(year + 1, 1, 1, 0, 0, 0)) {
        ++year;
    }
    mYear = year;
    mYearStart = Seconds(year, 1, 1, 0, 0, 0);
    mYearEnd = Seconds(year + 1, 1, 1, 0, 0, 0);
    return year;
}
