// The pieces of the address grammar that other parts of the model use: the
// host rules (each must match the whole text) and the small helpers behind
// the grammar's actions. RemoteItemSpec::TryParseURL is the grammar itself.
#pragma once

#include "model/remote_item_spec.h"
#include "model/security_options.h"

#include <string>
#include <string_view>

// Labels of letters, digits and "_" with "-" only between them, separated by
// single dots, one trailing dot allowed ("ftp.example.com", "10.0.0.1").
bool MatchesHostname(std::string_view host);
// The same, with commas and spaces allowed where dashes are.
bool MatchesLenientHostname(std::string_view host);
// Digits and dots only; the empty text counts.
bool IsDigitsAndDots(std::string_view text);
// An IPv6 address as people write one, alone or in the brackets of an
// address ("::1", "fe80::1", "[::1]"): hexadecimal digits, dots and at least
// two colons. No such host is reachable here (connections are IPv4).
bool LooksLikeIPv6Address(std::string_view host);

// Stores the error a failure from here on reports.
void SetURLParseError(const RemoteItemSpec::URLParseError** slot, const RemoteItemSpec::URLParseError* error);
// The first ";auth=" and the first ";prot=" of an address win.
void AssignAuthenticationTypeOnce(const char* first, const char* last, SecurityOptions::AuthenticationType* type,
                                  bool* taken);
void AssignProtectionTypeOnce(char letter, SecurityOptions::ProtectionType* type, bool* taken);
// "kerberos_v4", "gssapi" and "tls" in any letter case; anything else is plain.
SecurityOptions::AuthenticationType ParseAuthenticationType(const std::string& text);
// "c", "s" and "e" in any letter case; anything else is private.
SecurityOptions::ProtectionType ParseProtectionType(const std::string& text);
