// The closed list of network protocols the program knows. Each protocol is
// one immutable program-wide descriptor, referred to by pointer and compared
// by identity: addresses, security options, keychain items, web mappings and
// transfer windows all name their protocol this way.
//
// The descriptors and the lookups the remote item model needs are defined in
// this header, so that the model uses them without linking the protocol
// engines; inline variables are built before any static object of a file
// that includes this header.
#pragma once

#include "core/assertion.h"
#include "core/throw_with_backtrace.h"
#include "system/icon.h"
#include "model/security_options.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class IProtocol {
public:
    IProtocol(std::string name, std::string description, std::string scheme, std::string serviceType,
              uint16_t defaultPort, Utilities::FourCharCode code, Utilities::Icon icon)
        : mName(std::move(name)),
          mDescription(std::move(description)),
          mScheme(std::move(scheme)),
          mServiceType(std::move(serviceType)),
          mDefaultPort(defaultPort),
          mCode(code),
          mIcon(std::move(icon))
    {
    }
    // A protocol that has no keychain items.
    IProtocol(std::string name, std::string description, std::string scheme, std::string serviceType,
              uint16_t defaultPort, Utilities::Icon icon)
        : mName(std::move(name)),
          mDescription(std::move(description)),
          mScheme(std::move(scheme)),
          mServiceType(std::move(serviceType)),
          mDefaultPort(defaultPort),
          mIcon(std::move(icon))
    {
    }
    IProtocol(const IProtocol&) = delete;
    IProtocol& operator=(const IProtocol&) = delete;

    static const IProtocol FTP;
    static const IProtocol FTPS;
    static const IProtocol SSH;
    static const IProtocol SFTP;
    static const IProtocol SOCKS;
    static const IProtocol HTTP;
    static const IProtocol HTTPS;

    // The protocol of an address scheme, compared whole and case-sensitively;
    // "x-ftps" is FTPS and "sftp" is SFTP (never SSH). Any other scheme throws
    // std::logic_error("Unknown protocol (<scheme>)").
    static const IProtocol& FromURLScheme(const std::string& scheme);

    const std::string& Name() const { return mName; }
    const std::string& Description() const { return mDescription; }
    const std::string& URLScheme() const { return mScheme; }
    // The DNS service-discovery type.
    const std::string& ServiceType() const { return mServiceType; }
    uint16_t DefaultPort() const { return mDefaultPort; }
    // The keychain's protocol code; Code() of a protocol without one is a
    // failed assertion.
    bool HasCode() const { return mCode.has_value(); }
    Utilities::FourCharCode Code() const
    {
        if (!mCode) {
            AssertionFailed("this->is_initialized()", __func__, __FILE__, __LINE__);
        }
        return *mCode;
    }
    Utilities::Icon Icon() const { return mIcon; }

    bool operator==(const IProtocol& other) const { return this == &other; }

private:
    std::string mName;
    std::string mDescription;
    std::string mScheme;
    std::string mServiceType;
    uint16_t mDefaultPort;
    std::optional<Utilities::FourCharCode> mCode;
    Utilities::Icon mIcon;
};

namespace ProtocolDetail {
constexpr Utilities::FourCharCode kSystemCreator = Utilities::MakeFourCharCode("macs");
}

inline const IProtocol IProtocol::FTP{"FTP", "File Transfer Protocol", "ftp", "_ftp._tcp.", 21,
                                      Utilities::MakeFourCharCode("ftp "),
                                      Utilities::Icon(ProtocolDetail::kSystemCreator, Utilities::MakeFourCharCode("ftps"))};
inline const IProtocol IProtocol::FTPS{"FTPS", "File Transfer Protocol with security", "ftps", "_ftp._tcp.", 21,
                                       Utilities::MakeFourCharCode("ftps"),
                                       Utilities::Icon(ProtocolDetail::kSystemCreator, Utilities::MakeFourCharCode("ftps"))};
inline const IProtocol IProtocol::SSH{"SFTP", "Secure File Transfer Protocol", "sftp", "_ssh._tcp.", 22,
                                      Utilities::MakeFourCharCode("ssh "),
                                      Utilities::Icon(ProtocolDetail::kSystemCreator, Utilities::MakeFourCharCode("gnet"))};
inline const IProtocol IProtocol::SFTP{"SFTP", "Secure File Transfer Protocol", "sftp", "_sftp-ssh._tcp.", 22,
                                       Utilities::MakeFourCharCode("ssh "),
                                       Utilities::Icon(ProtocolDetail::kSystemCreator, Utilities::MakeFourCharCode("ftps"))};
inline const IProtocol IProtocol::SOCKS{"SOCKS", "SOCKS", "socks", "_socks._tcp.", 1080,
                                        Utilities::Icon(ProtocolDetail::kSystemCreator, Utilities::MakeFourCharCode("ilge"))};
inline const IProtocol IProtocol::HTTP{"HTTP", "Hypertext Transfer Protocol", "http", "_http._tcp.", 80,
                                       Utilities::Icon(ProtocolDetail::kSystemCreator, Utilities::MakeFourCharCode("htps"))};
inline const IProtocol IProtocol::HTTPS{"HTTPS", "Hypertext Transfer Protocol with security", "https", "_https._tcp.", 443,
                                        Utilities::Icon(ProtocolDetail::kSystemCreator, Utilities::MakeFourCharCode("htps"))};

inline const IProtocol& IProtocol::FromURLScheme(const std::string& scheme)
{
    static const std::pair<const char*, const IProtocol*> kSchemes[] = {
        {"ftp", &FTP}, {"ftps", &FTPS}, {"x-ftps", &FTPS}, {"sftp", &SFTP},
        {"socks", &SOCKS}, {"http", &HTTP}, {"https", &HTTPS},
    };
    for (const auto& [name, protocol] : kSchemes) {
        if (scheme == name) {
            return *protocol;
        }
    }
    ThrowWithBacktrace(std::logic_error("Unknown protocol (" + scheme + ")"));
}

// The protocols a web address may use: HTTP, then HTTPS.
std::vector<const IProtocol*> WebProtocols();

namespace Deprecated {

// The protocol of the legacy authentication code of transfer windows and old
// records: GSSAPI, Kerberos V4 and TLS are FTPS, SSH is SFTP, anything else
// (plain, and the values above TLS) FTP.
const IProtocol& ProtocolFromAuthCode(LegacyConnectionType code);

}  // namespace Deprecated
