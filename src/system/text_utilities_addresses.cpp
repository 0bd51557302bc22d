// Kept apart from text_utilities.cpp: both operations call the remote item
// model, a library above this one, so only callers that link it pull this in.
#include "system/text_utilities.h"

#include "core/exception_logging.h"
#include "model/remote_item_spec.h"

#include <cstring>

// The model's undoing of the scrambled form in which shortcut files and
// mirror documents hold passwords; the result has the same length.
std::string UnscrambleLegacyPassword(const std::string& scrambled);

bool looksLikeURL(const char* text, Utilities::TextEncoding encoding)
{
    if (text == nullptr) return false;
    try {
        return RemoteItemSpec::FromURL(text, Utilities::TextEncodingList(encoding), {}, {}) != nullptr;
    } catch (...) {
        return OSStatusFromCurrentException() == 0;
    }
}

int32_t legacyDecodeInPlace(char* buffer)
{
    try {
        const std::string plain = UnscrambleLegacyPassword(buffer);
        if (plain.size() != std::strlen(buffer)) return -50;
        std::memcpy(buffer, plain.data(), plain.size());
        return 0;
    } catch (...) {
        return OSStatusFromCurrentException();
    }
}
