#include "platform/signal_safe_text.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

namespace {

long gUtcOffset = 0;

// Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's
// algorithm): only integer arithmetic, so it is safe anywhere.
void CivilFromDays(long long days, int& year, int& month, int& day) noexcept
{
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

void PrepareSignalSafeClock()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) != nullptr) gUtcOffset = local.tm_gmtoff;
}

long SignalSafeUtcOffset() noexcept
{
    return gUtcOffset;
}

SignalSafeTimeFields SignalSafeLocalTime(std::time_t seconds) noexcept
{
    const long long local = static_cast<long long>(seconds) + gUtcOffset;
    long long days = local / 86400;
    long long rest = local % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    SignalSafeTimeFields fields{};
    CivilFromDays(days, fields.year, fields.month, fields.day);
    fields.hour = static_cast<int>(rest / 3600);
    fields.minute = static_cast<int>(rest / 60 % 60);
    fields.second = static_cast<int>(rest % 60);
    return fields;
}

SignalSafeText& SignalSafeText::append(const char* text) noexcept
{
    while (text != nullptr && *text != '\0') appendChar(*text++);
    return *this;
}

SignalSafeText& SignalSafeText::append(const char* bytes, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i) appendChar(bytes[i]);
    return *this;
}

SignalSafeText& SignalSafeText::appendChar(char c) noexcept
{
    if (mSize < mCapacity) mBytes[mSize++] = c;
    return *this;
}

SignalSafeText& SignalSafeText::appendDecimal(unsigned long long value, int minimumDigits) noexcept
{
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && count < 24);
    for (int i = count; i < minimumDigits; ++i) appendChar('0');
    while (count > 0) appendChar(digits[--count]);
    return *this;
}

SignalSafeText& SignalSafeText::appendSigned(long long value) noexcept
{
    if (value < 0) {
        appendChar('-');
        return appendDecimal(0ULL - static_cast<unsigned long long>(value));
    }
    return appendDecimal(static_cast<unsigned long long>(value));
}

SignalSafeText& SignalSafeText::appendHex(std::uintptr_t value) noexcept
{
    append("0x");
    char digits[2 * sizeof value];
    int count = 0;
    do {
        digits[count++] = "0123456789abcdef"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    while (count > 0) appendChar(digits[--count]);
    return *this;
}

bool SignalSafeWriteAll(int fd, const char* bytes, std::size_t count) noexcept
{
    while (count > 0) {
        const ssize_t written = ::write(fd, bytes, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace platform
