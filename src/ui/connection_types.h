// The three connection types of the connect window's type pop-up, known by
// their item tags: which protocol and security options each means, the
// default port the port field falls back to, how the encryption checkbox
// follows the choice, and the codes under which the last confirmed type is
// remembered in "DefaultConnectionType".
#pragma once

#include "model/security_options.h"

#include <cstdint>
#include <optional>
#include <string>

class IProtocol;

enum ConnectionTypeTag : int {
    connectUsing_FTP = 1,
    connectUsing_SFTP = 2,
    connectUsing_FTPS = 3,
};

// FTPS for tag 3, SFTP for tag 2, FTP for any other tag.
const IProtocol& ProtocolForConnectionType(int tag);
// The protocol's default port for tags 1 to 3; 21 for any other.
uint16_t DefaultPortForConnectionType(int tag);
// The type's default for a blank port field; the field's number when the
// field holds decimal digits (blanks around them aside) of a number in
// 1..65535; none for anything else, which names no port: a typed port is
// never replaced by another.
std::optional<uint16_t> PortForConnectionType(const std::string& portField, int tag);
// The field's number, 0 for an empty field, no number or a negative one.
uint32_t RetryCountFromField(const std::string& retryField);
// The tag a location's protocol selects (by identity); none for others.
std::optional<int> ConnectionTypeForProtocol(const IProtocol* protocol);
// SSH/SSH for tag 2; TLS with private protection (clear with the checkbox
// off) for tag 3; plain and clear for any other.
SecurityOptions SecurityOptionsForConnectionType(int tag, bool encryption);

// What the encryption checkbox shows for a tag; none for unknown tags,
// which leave it as it is.
struct EncryptionCheckboxState {
    bool enabled;
    bool on;
};
std::optional<EncryptionCheckboxState> EncryptionCheckboxForConnectionType(int tag);

// "DefaultConnectionType": 'CTX!' 1, 'SSH!' 2, 'TLS!' 3; any other code 1.
int ConnectionTypeForPreferenceCode(uint32_t code);
// The code stored for a tag; none for unknown tags.
std::optional<uint32_t> PreferenceCodeForConnectionType(int tag);
