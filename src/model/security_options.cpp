#include "model/security_options.h"

#include "core/assertion.h"
#include "core/throw_with_backtrace.h"
#include "model/protocol.h"

#include <boost/make_shared.hpp>

#include <stdexcept>

namespace {

using Auth = SecurityOptions::AuthenticationType;
using Prot = SecurityOptions::ProtectionType;

bool IsSFTP(const IProtocol& protocol)
{
    return protocol == IProtocol::SFTP || protocol == IProtocol::SSH;
}

[[noreturn]] void ThrowInvalidAuthentication(const std::string& text)
{
    ThrowWithBacktrace(std::runtime_error(text));
}

}  // namespace

int SecurityOptions::GetSecurityLevel() const
{
    if (mAuthentication == auth_Plain) {
        return 0;
    }
    return mProtection == prot_Private || mProtection == prot_SSH ? 2 : 1;
}

bool SecurityOptions::Validate(const IProtocol& protocol) const
{
    if (protocol == IProtocol::FTP || protocol == IProtocol::HTTP) {
        return mAuthentication == auth_Plain && mProtection == prot_Clear;
    }
    if (IsSFTP(protocol)) {
        return mAuthentication == auth_SSH && mProtection == prot_SSH;
    }
    if (protocol == IProtocol::HTTPS) {
        return mAuthentication == auth_TLS && mProtection == prot_Private;
    }
    if (protocol == IProtocol::FTPS) {
        switch (mAuthentication) {
        case auth_KerberosV4:
        case auth_GSSAPI:
            return mProtection == prot_Clear || mProtection == prot_Safe || mProtection == prot_Confidential ||
                   mProtection == prot_Private;
        case auth_TLS:
            return mProtection == prot_Private || mProtection == prot_Clear;
        default:
            return false;
        }
    }
    return false;
}

const IProtocol& SecurityOptions::EffectiveProtocol(const IProtocol& protocol) const
{
    const bool kerberosOrGSSAPI = mAuthentication == auth_KerberosV4 || mAuthentication == auth_GSSAPI;
    if (protocol == IProtocol::FTP) {
        if (mAuthentication == auth_Plain) {
            return IProtocol::FTP;
        }
        if (mAuthentication == auth_SSH) {
            return IProtocol::SFTP;
        }
        if (kerberosOrGSSAPI || mAuthentication == auth_TLS) {
            return IProtocol::FTPS;
        }
    } else if (protocol == IProtocol::FTPS) {
        if (mAuthentication == auth_Plain) {
            ThrowInvalidAuthentication("Invalid SecurityOptions::AuthenticationType for IProtocol::FTPS: auth_Plain");
        }
        if (mAuthentication == auth_SSH) {
            ThrowInvalidAuthentication("Invalid SecurityOptions::AuthenticationType for IProtocol::FTPS: auth_SSH");
        }
        if (kerberosOrGSSAPI || mAuthentication == auth_TLS) {
            return IProtocol::FTPS;
        }
    } else if (IsSFTP(protocol)) {
        if (mAuthentication == auth_SSH) {
            return IProtocol::SFTP;
        }
        if (mAuthentication == auth_Plain) {
            ThrowInvalidAuthentication("Invalid SecurityOptions::AuthenticationType for IProtocol::SFTP: auth_Plain");
        }
        ThrowInvalidAuthentication("Invalid SecurityOptions::AuthenticationType for IProtocol::SFTP");
    } else if (protocol == IProtocol::HTTP) {
        if (mAuthentication == auth_Plain) {
            return IProtocol::HTTP;
        }
        if (mAuthentication == auth_TLS) {
            return IProtocol::HTTPS;
        }
        if (mAuthentication == auth_SSH) {
            ThrowInvalidAuthentication("Invalid SecurityOptions::AuthenticationType for IProtocol::HTTP: auth_SSH");
        }
        ThrowInvalidAuthentication("Invalid SecurityOptions::AuthenticationType for IProtocol::HTTP");
    } else if (protocol == IProtocol::HTTPS) {
        if (mAuthentication == auth_TLS) {
            return IProtocol::HTTPS;
        }
        if (mAuthentication == auth_Plain) {
            ThrowInvalidAuthentication("Invalid SecurityOptions::AuthenticationType for IProtocol::HTTPS: auth_Plain");
        }
        if (mAuthentication == auth_SSH) {
            ThrowInvalidAuthentication("Invalid SecurityOptions::AuthenticationType for IProtocol::HTTPS: auth_SSH");
        }
        ThrowInvalidAuthentication("Invalid SecurityOptions::AuthenticationType for IProtocol::HTTPS");
    } else {
        ThrowInvalidAuthentication("Unrecognized protocol: " + protocol.Name());
    }
    // An authentication value outside the enumeration (from damaged data).
    ThrowInvalidAuthentication("Invalid SecurityOptions::AuthenticationType for IProtocol::" + protocol.Name());
}

std::string SecurityOptionsURLSuffix(const SecurityOptions& options)
{
    const Auth authentication = options.GetAuthType();
    if (authentication == SecurityOptions::auth_Plain || authentication == SecurityOptions::auth_SSH) {
        return {};
    }
    std::string suffix;
    if (authentication == SecurityOptions::auth_KerberosV4) {
        suffix = ";auth=kerberos_v4";
    } else if (authentication == SecurityOptions::auth_GSSAPI) {
        suffix = ";auth=gssapi";
    }
    switch (options.GetProtectionType()) {
    case SecurityOptions::prot_Clear:
        suffix += ";prot=c";
        break;
    case SecurityOptions::prot_Safe:
        suffix += ";prot=s";
        break;
    case SecurityOptions::prot_Confidential:
        suffix += ";prot=e";
        break;
    case SecurityOptions::prot_Private:
        // Private is what an ftps address means without ";prot=".
        if (authentication != SecurityOptions::auth_KerberosV4 && authentication != SecurityOptions::auth_GSSAPI &&
            authentication != SecurityOptions::auth_TLS) {
            suffix += ";prot=p";
        }
        break;
    case SecurityOptions::prot_SSH:
        break;
    }
    return suffix;
}

SecurityOptions::AuthenticationType AuthenticationTypeFromLegacy(LegacyConnectionType type)
{
    switch (type) {
    case LegacyConnectionType::plain:
        return SecurityOptions::auth_Plain;
    case LegacyConnectionType::kerberosV4:
        return SecurityOptions::auth_KerberosV4;
    case LegacyConnectionType::ssh:
        return SecurityOptions::auth_SSH;
    case LegacyConnectionType::tls:
        return SecurityOptions::auth_TLS;
    case LegacyConnectionType::gssapi:
        break;
    }
    return SecurityOptions::auth_GSSAPI;
}

LegacyConnectionType LegacyConnectionTypeFromAuthentication(SecurityOptions::AuthenticationType type)
{
    switch (type) {
    case SecurityOptions::auth_Plain:
        return LegacyConnectionType::plain;
    case SecurityOptions::auth_GSSAPI:
        return LegacyConnectionType::gssapi;
    case SecurityOptions::auth_SSH:
        return LegacyConnectionType::ssh;
    case SecurityOptions::auth_TLS:
        return LegacyConnectionType::tls;
    case SecurityOptions::auth_KerberosV4:
        break;
    }
    return LegacyConnectionType::kerberosV4;
}

Utilities::required_ptr<SecurityOptions> SecurityOptionsFromLegacy(LegacyConnectionType authentication,
                                                                   uint8_t encrypt)
{
    const Auth type = AuthenticationTypeFromLegacy(authentication);
    if (type == SecurityOptions::auth_Plain) {
        return boost::make_shared<SecurityOptions>(SecurityOptions::auth_Plain, SecurityOptions::prot_Clear);
    }
    if (type == SecurityOptions::auth_SSH) {
        return boost::make_shared<SecurityOptions>(SecurityOptions::auth_SSH, SecurityOptions::prot_SSH);
    }
    return boost::make_shared<SecurityOptions>(type,
                                               encrypt != 0 ? SecurityOptions::prot_Private : SecurityOptions::prot_Clear);
}

void SecurityOptionsToLegacy(const boost::shared_ptr<const SecurityOptions>& options,
                             LegacyConnectionType& authentication, uint8_t& encrypt)
{
    if (!options) {
        AssertionFailed("inOptions", __func__, __FILE__, __LINE__);
    }
    authentication = LegacyConnectionTypeFromAuthentication(options->GetAuthType());
    switch (options->GetAuthType()) {
    case SecurityOptions::auth_Plain:
        encrypt = 0;
        return;
    case SecurityOptions::auth_SSH:
        encrypt = 1;
        return;
    default:
        break;
    }
    const Prot protection = options->GetProtectionType();
    encrypt = protection == SecurityOptions::prot_Confidential || protection == SecurityOptions::prot_Private ? 1 : 0;
}

LegacyConnectionType LegacyAuthenticationOfSpec(const boost::shared_ptr<const SecurityOptions>& options)
{
    LegacyConnectionType authentication;
    uint8_t encrypt;
    SecurityOptionsToLegacy(options, authentication, encrypt);
    return authentication;
}
