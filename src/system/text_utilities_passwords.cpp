// The scrambling of passwords in the files of earlier versions.
#include "system/text_utilities.h"

#include "core/exception_logging.h"

#include <cstring>
#include <string>

std::string UnscrambleLegacyPassword(const std::string& scrambled)
{
    std::string result = scrambled;
    for (size_t i = 0; i < result.size(); ++i) {
        const auto key = static_cast<unsigned char>((i * 31 + 43) ^ 0x5C);
        result[i] = static_cast<char>(static_cast<unsigned char>(result[i]) ^ key);
    }
    return result;
}

int32_t legacyDecodeInPlace(char* buffer)
{
    try {
        const std::string plain = UnscrambleLegacyPassword(buffer);
        if (plain.size() != std::strlen(buffer)) return -50;  // never longer than the buffer's text
        std::memcpy(buffer, plain.data(), plain.size());
        return 0;
    } catch (...) {
        return OSStatusFromCurrentException();
    }
}
