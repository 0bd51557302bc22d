// Kept apart from text_utilities.cpp: it calls the address parser of the
// remote item model, a library above this one, so only callers that link
// the model pull it in.
#include "system/text_utilities.h"

#include "core/exception_logging.h"
#include "model/remote_item_spec.h"

bool looksLikeURL(const char* text, Utilities::TextEncoding encoding)
{
    if (text == nullptr) return false;
    try {
        return RemoteItemSpec::FromURL(text, Utilities::TextEncodingList(encoding), {}, {}) != nullptr;
    } catch (...) {
        return OSStatusFromCurrentException() == 0;
    }
}
