// How a connection is secured: the authentication mechanism and the
// protection of the data. Together with the requested protocol the options
// decide the protocol really used (FTP with TLS is FTPS, FTP with SSH is
// SFTP). They are checked against a protocol, written as the ";auth=" and
// ";prot=" parameters of an address, and converted to and from the legacy
// byte pair that old records and transfer windows carry.
#pragma once

#include "model/required_ptr.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

class IProtocol;

class SecurityOptions {
public:
    enum AuthenticationType : uint32_t {
        auth_Plain = 0,
        auth_KerberosV4 = 1,
        auth_GSSAPI = 2,
        auth_SSH = 3,
        auth_TLS = 4,
    };
    // 0 to 3 are the data-channel levels of RFC 2228 (c, s, e, p); 4 is an
    // SSH channel.
    enum ProtectionType : uint32_t {
        prot_Clear = 0,
        prot_Safe = 1,
        prot_Confidential = 2,
        prot_Private = 3,
        prot_SSH = 4,
    };

    SecurityOptions(AuthenticationType authentication, ProtectionType protection)
        : mAuthentication(authentication), mProtection(protection)
    {
    }

    AuthenticationType GetAuthType() const { return mAuthentication; }
    ProtectionType GetProtectionType() const { return mProtection; }
    // 0 none, 1 authenticated, 2 private: what the lock icons show.
    int GetSecurityLevel() const;

    // Whether the pair is allowed for the protocol.
    bool Validate(const IProtocol& protocol) const;
    // The protocol these options turn the requested one into; throws
    // std::runtime_error when they cannot serve it.
    const IProtocol& EffectiveProtocol(const IProtocol& protocol) const;

    bool operator==(const SecurityOptions& other) const = default;

private:
    AuthenticationType mAuthentication;
    ProtectionType mProtection;
};

using SecurityOptionsPtr = boost::shared_ptr<SecurityOptions>;
// Options a caller may or may not supply: may be empty.
using SecurityOptionsOptionalPtr = boost::shared_ptr<SecurityOptions>;

// The parameters that end the path of an address: ";auth=gssapi",
// ";auth=kerberos_v4" and ";prot=c|s|e|p", leaving out what an ftps address
// implies (TLS, private protection).
std::string SecurityOptionsURLSuffix(const SecurityOptions& options);

// The legacy authentication byte of transfer windows and old records. Its
// numbering differs from AuthenticationType (GSSAPI and Kerberos V4 swap), so
// the two are converted by the functions below, never cast. Values above 4
// occur in old data and are read as GSSAPI.
enum class LegacyConnectionType : uint8_t {
    plain = 0,
    gssapi = 1,
    kerberosV4 = 2,
    ssh = 3,
    tls = 4,
};

SecurityOptions::AuthenticationType AuthenticationTypeFromLegacy(LegacyConnectionType type);
// Authentication types above auth_TLS give kerberosV4, as old versions wrote.
LegacyConnectionType LegacyConnectionTypeFromAuthentication(SecurityOptions::AuthenticationType type);

// The options of a legacy byte pair: plain and SSH ignore the encrypt byte;
// the others are private when it is not zero, else clear.
Utilities::required_ptr<SecurityOptions> SecurityOptionsFromLegacy(LegacyConnectionType authentication,
                                                                   uint8_t encrypt);
// The inverse; safe protection becomes clear and confidential private on the
// way back, as the byte holds only "encrypted or not".
void SecurityOptionsToLegacy(const boost::shared_ptr<const SecurityOptions>& options,
                             LegacyConnectionType& authentication, uint8_t& encrypt);
LegacyConnectionType LegacyAuthenticationOfSpec(const boost::shared_ptr<const SecurityOptions>& options);
