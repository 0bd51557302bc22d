// Local times of the dates in listings. Converting each one through the C
// library looks at the time-zone file every time; a listing of 100,000 lines
// would spend most of its time there. Local midnight is kept per day instead,
// and a day on which the offset does not change is midnight plus the time of
// day, so the library is asked twice per distinct day.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

class LocalDates {
public:
    // Seconds since 1904 of the time in the user's time zone; 0 for a month
    // or day out of range or a year outside 1 to 32767.
    int64_t Seconds(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second);
    // The local year of a moment given in seconds since 1904.
    int YearOf(int64_t macSeconds);
    // Forgets what it learned (the time zone may have changed).
    void Clear()
    {
        mMidnights.clear();
        mRecent.fill({});
        mYearStart = mYearEnd = 0;
    }

private:
    static constexpr int64_t kOffsetChanges = INT64_MIN;
    static constexpr size_t kMaximumDays = 8192;
    // What the map holds for a day, or kOffsetChanges.
    int64_t Midnight(int64_t year, int64_t month, int64_t day, uint32_t key);

    std::unordered_map<uint32_t, int64_t> mMidnights;
    // The days looked up lately, by a hash of their key: a listing's dates
    // come back line after line, and this spares the map's search.
    struct RecentDay {
        uint32_t key = 0;  // 0: none (no valid day has key 0)
        int64_t midnight = 0;
    };
    std::array<RecentDay, 512> mRecent{};
    // The year YearOf found last, and the moments it begins and ends.
    int mYear = 0;
    int64_t mYearStart = 0;
    int64_t mYearEnd = 0;
};
