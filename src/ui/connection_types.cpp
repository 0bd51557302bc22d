/*
 * Translates between a connection type's tag and what follows from it: protocol, port, security
 * options, checkbox state and stored code. The functions share no changeable state. Tags outside
 * the three known ones either fall back to plain FTP values or give no value, depending on the
 * function. The two number fields are read differently: the port strictly, the retry count
 * leniently.
 */
#include "ui/connection_types.h"

#include "model/protocol.h"

#include <cctype>

namespace {

constexpr uint32_t kCodeFTP = 0x43545821;   // 'CTX!'
constexpr uint32_t kCodeSFTP = 0x53534821;  // 'SSH!'
constexpr uint32_t kCodeFTPS = 0x544c5321;  // 'TLS!'

// The number at the start of the text, saturated so that long digit runs
// stay out of range instead of wrapping into it.
long long LeadingNumber(const std::string& text)
{
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    long long value = 0;
    // Reading stops at the first character that is not a digit: "12abc" gives 12 and "abc" gives
    // 0.
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        // Once the value has reached 100000000000, further digits are skipped. It thus never
        // exceeds 999999999999, which fits a long long and still lies above the 32-bit limit its
        // caller tests for.
        if (value < 100000000000LL) value = value * 10 + (text[at] - '0');
    }
    return negative ? -value : value;
}

}  // namespace

const IProtocol& ProtocolForConnectionType(int tag)
{
    switch (tag) {
    case connectUsing_FTPS: return IProtocol::FTPS;
    case connectUsing_SFTP: return IProtocol::SFTP;
    default: return IProtocol::FTP;
    }
}

uint16_t DefaultPortForConnectionType(int tag)
{
    switch (tag) {
    case connectUsing_FTP:
    case connectUsing_SFTP:
    case connectUsing_FTPS: return ProtocolForConnectionType(tag).DefaultPort();
    default: return 21;
    }
}

std::optional<uint16_t> PortForConnectionType(const std::string& portField, int tag)
{
    size_t first = 0, end = portField.size();
    while (first < end && std::isspace(static_cast<unsigned char>(portField[first]))) ++first;
    while (end > first && std::isspace(static_cast<unsigned char>(portField[end - 1]))) --end;
    if (first == end) return DefaultPortForConnectionType(tag);
    // Five digits are enough for 65535, and the limit keeps the sum below from overflowing. It
    // counts characters, so "000022" is refused although its value is 22.
    if (end - first > 5) return std::nullopt;
    unsigned number = 0;
    for (size_t at = first; at < end; ++at) {
        // A sign is no digit, so "+22" and "-1" are refused here; " 22 " passes because its blanks
        // are already cut off.
        if (!std::isdigit(static_cast<unsigned char>(portField[at]))) return std::nullopt;
        number = number * 10 + unsigned(portField[at] - '0');
    }
    // Five digits can still be too large, as in 70000, and "0" names no port.
    if (number < 1 || number > 65535) return std::nullopt;
    return uint16_t(number);
}

uint32_t RetryCountFromField(const std::string& retryField)
{
    const long long number = LeadingNumber(retryField);
    if (number <= 0) return 0;
    // Larger counts are capped instead of being cut to 32 bits: 5000000000 becomes 4294967295,
    // where a bare cast would give 705032704.
    return number > 0xFFFFFFFFLL ? 0xFFFFFFFFu : uint32_t(number);
}

std::optional<int> ConnectionTypeForProtocol(const IProtocol* protocol)
{
    // The addresses are compared, so a null protocol matches none of the three and gives no tag.
    if (protocol == &IProtocol::FTP) return connectUsing_FTP;
    if (protocol == &IProtocol::FTPS) return connectUsing_FTPS;
    if (protocol == &IProtocol::SFTP) return connectUsing_SFTP;
    return std::nullopt;
}

SecurityOptions SecurityOptionsForConnectionType(int tag, bool encryption)
{
    // The encryption argument counts for FTPS alone; the other types have fixed protection.
    switch (tag) {
    case connectUsing_SFTP: return SecurityOptions(SecurityOptions::auth_SSH, SecurityOptions::prot_SSH);
    case connectUsing_FTPS:
        return SecurityOptions(SecurityOptions::auth_TLS,
                               encryption ? SecurityOptions::prot_Private : SecurityOptions::prot_Clear);
    default: return SecurityOptions(SecurityOptions::auth_Plain, SecurityOptions::prot_Clear);
    }
}

std::optional<EncryptionCheckboxState> EncryptionCheckboxForConnectionType(int tag)
{
    switch (tag) {
    case connectUsing_FTP: return EncryptionCheckboxState{false, false};
    // SFTP shows the box ticked but greyed, since its encryption cannot be turned off.
    case connectUsing_SFTP: return EncryptionCheckboxState{false, true};
    case connectUsing_FTPS: return EncryptionCheckboxState{true, true};
    default: return std::nullopt;
    }
}

// An unknown code falls back to FTP, so a tag is always returned, while the reverse function gives
// nothing for an unknown tag. For the three known tags the two undo each other.
int ConnectionTypeForPreferenceCode(uint32_t code)
{
    switch (code) {
    case kCodeSFTP: return connectUsing_SFTP;
    case kCodeFTPS: return connectUsing_FTPS;
    default: return connectUsing_FTP;
    }
}

std::optional<uint32_t> PreferenceCodeForConnectionType(int tag)
{
    switch (tag) {
    case connectUsing_FTP: return kCodeFTP;
    case connectUsing_SFTP: return kCodeSFTP;
    case connectUsing_FTPS: return kCodeFTPS;
    default: return std::nullopt;
    }
}
