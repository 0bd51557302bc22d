// Kept apart from text_utilities.cpp: the scrambling of stored passwords
// belongs to the remote item model, a library above this one, so only
// callers that link the model pull this in.
#include "system/text_utilities.h"

#include "core/exception_logging.h"

#include <cstring>
#include <string>

// The model's undoing of the scrambled form in which shortcut files and
// mirror documents hold passwords; the result has the same length.
std::string UnscrambleLegacyPassword(const std::string& scrambled);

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
