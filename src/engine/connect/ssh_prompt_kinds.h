// What ssh asks through the askpass helper, and what its host-key questions
// and its changed-host-key warning say. Both the older wording and that of
// current OpenSSH releases are read, with LF or CR LF line ends.
#pragma once

#include "core/domain_error.h"

#include <optional>
#include <string>

enum class SSHPromptKind {
    Password,
    PassphraseOrPasscode,
    HostKeySeenFirst,
    HostKeyDiffersForAddress,
    Other,
};

// The first of, each searched case-sensitively anywhere in the prompt:
// "assword:" or "Password for "; "Enter passphrase for key" or "Enter
// PASSCODE"; "The authenticity of host"; "differs from the key for the IP
// address"; anything else.
SSHPromptKind SSHPromptKindOf(const std::string& prompt);

struct SeenFirstHostKey {
    std::string host;
    std::string address;
    std::string keyType;
    std::string fingerprint;
};

// "The authenticity of host 'H (A)' can't be established.", "T key
// fingerprint is F.", any further lines, and the question ending in
// "(yes/no)? " or "(yes/no/[fingerprint])? ". Nothing when it does not read.
std::optional<SeenFirstHostKey> ReadSeenFirstHostKey(const std::string& prompt);

struct AddressHostKey {
    std::string host;
    std::string address;
    // The known-hosts file of the "Offending key for IP in FILE:LINE" line.
    std::string knownHostsFile;
};

// "Warning: the T host key for 'H' differs from the key for the IP address
// 'A'", "Offending key for IP in ...", and the yes/no question at the end.
std::optional<AddressHostKey> ReadAddressHostKey(const std::string& prompt);

struct ChangedHostKey {
    std::string host;
    std::string keyType;
    std::string fingerprint;
    // The known-hosts file of the "Offending ... key in FILE:LINE" line,
    // without its line number.
    std::string knownHostsFile;
};

// True when ssh's standard error holds its warning of a changed host key.
bool HasChangedHostKeyWarning(const std::string& serverText);

// The host, key type and fingerprint of that warning, as ssh printed them;
// nothing when a part of it is missing (no "Offending ... key in " line).
std::optional<ChangedHostKey> ReadChangedHostKey(const std::string& serverText);

bool HasTooManyAuthenticationFailures(const std::string& serverText);

// What ssh's standard error says of a connection that never reached the
// server, as the error an FTP connection gets for the same cause: "ssh:
// Could not resolve hostname H: ..." (no such host, or no answer from the
// name servers for now) and "ssh: connect to host H port P: ..." (refused,
// timed out, no route, no network). Nothing for any other text.
std::optional<DomainError> SSHConnectFailure(const std::string& serverText);
