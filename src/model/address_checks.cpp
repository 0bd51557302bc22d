/*
 * Judges text by trying to build a remote item from it.
 */
#include "model/address_checks.h"

#include "core/exception_logging.h"
#include "model/remote_item_spec.h"

bool looksLikeURL(const char* text, Utilities::TextEncoding encoding)
{
    if (text == nullptr) return false;
    try {
        return RemoteItemSpec::FromURL(text, Utilities::TextEncodingList(encoding), {}, {}) != nullptr;
    } catch (...) {
        // An exception that maps to status 0 still counts as yes.
        return OSStatusFromCurrentException() == 0;
    }
}
