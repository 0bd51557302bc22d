// Texts built inside a signal handler: a fixed buffer that bytes, numbers
// and times are appended to without allocating or locking. What does not
// fit is cut off.
//
// Local times use the offset from UTC that PrepareSignalSafeClock found
// (a change of daylight-saving time during the run is not seen).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace platform {

// Remembers the local offset from UTC; call before any handler needs it.
// Not itself safe in a handler.
void PrepareSignalSafeClock();

// The local offset from UTC in seconds that PrepareSignalSafeClock found.
long SignalSafeUtcOffset() noexcept;

struct SignalSafeTimeFields {
    int year, month, day, hour, minute, second;
};
// The local calendar fields of a time.
SignalSafeTimeFields SignalSafeLocalTime(std::time_t seconds) noexcept;

class SignalSafeText {
public:
    SignalSafeText(char* storage, std::size_t capacity) noexcept : mBytes(storage), mCapacity(capacity) {}

    SignalSafeText& append(const char* text) noexcept;
    SignalSafeText& append(const char* bytes, std::size_t count) noexcept;
    SignalSafeText& appendChar(char c) noexcept;
    // At least minimumDigits digits, with leading zeros.
    SignalSafeText& appendDecimal(unsigned long long value, int minimumDigits = 1) noexcept;
    SignalSafeText& appendSigned(long long value) noexcept;
    // "0x" and lower-case digits.
    SignalSafeText& appendHex(std::uintptr_t value) noexcept;

    const char* data() const noexcept { return mBytes; }
    std::size_t size() const noexcept { return mSize; }
    void clear() noexcept { mSize = 0; }

private:
    char* mBytes;
    std::size_t mCapacity;
    std::size_t mSize = 0;
};

// Writes all bytes to the descriptor, going on after interruptions; false
// when the descriptor takes no more.
bool SignalSafeWriteAll(int fd, const char* bytes, std::size_t count) noexcept;

}  // namespace platform
