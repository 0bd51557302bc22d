/*
 * Checks typed text before a command uses it, and reads text as an address. The two checks show an
 * alert themselves when they fail, so a caller just stops on false, while parse_address stays
 * silent and answers with an empty pointer.
 */
#include "engine/browse/name_limits.h"

#include "core/error_alerts.h"
#include "core/localized_string.h"
#include "model/coded_ffname.h"

bool report_unsendable_text(const std::string& text)
{
    if (text.find('\0') == std::string::npos) return true;
    ReportError(0, LocalizedString("Error: the name you entered contains a zero byte, which no server command can "
                                   "carry.",
                                   "Typed name with a NUL byte error message")
                       .c_str());
    return false;
}

bool report_name_too_long(const std::string& name)
{
    // True means the name fits, despite the function's name. The size counts bytes, not
    // characters: 511 pass and 512 do not, so 256 two-byte characters are already too many.
    if (name.size() < kCodedNameSize) return true;
    ReportError(0, LocalizedString("Error: the name or path you entered is longer than 511 bytes. Ludra does not "
                                   "shorten it, as a shortened name could name another item.",
                                   "Typed name too long error message")
                       .c_str());
    return false;
}

RemoteItemSpecPtr parse_address(const std::string& text)
{
    try {
        return RemoteItemSpec::FromURL(text, Utilities::TextEncodingList(Utilities::encodingUTF8), nullptr, {});
    } catch (...) {
        // Any exception counts as "not an address", so callers test the pointer and need no catch.
        return {};
    }
}
