// UUIDs: random ones from the kernel, and their upper-case text form.
#include "platform/value.h"

#include <cerrno>
#include <stdexcept>
#include <sys/random.h>

namespace platform {

Uuid::Uuid(const std::array<uint8_t, 16>& bytes) : Object(ValueKind::Uuid), mBytes(bytes) {}

UuidRef Uuid::Create(const std::array<uint8_t, 16>& bytes)
{
    return UuidRef(new Uuid(bytes));
}

UuidRef Uuid::CreateRandom()
{
    std::array<uint8_t, 16> bytes{};
    size_t filled = 0;
    while (filled < bytes.size()) {
        ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            // Without the kernel's random source a UUID could repeat; names
            // made from it must not.
            throw std::runtime_error("getrandom failed for a UUID");
        }
        filled += static_cast<size_t>(got);
    }
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return Create(bytes);
}

std::string Uuid::text() const
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < mBytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kHex[mBytes[i] >> 4];
        text += kHex[mBytes[i] & 0x0F];
    }
    return text;
}

}  // namespace platform
