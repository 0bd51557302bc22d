/*
 * Looks up error domains by name and by number in one table, so both directions agree, and
 * recognises certificate failures. A domain number added to the header needs a row here to get a
 * name.
 */
#include "core/domain_error.h"

#include <algorithm>
#include <array>

namespace {

struct NamedDomain {
    int32_t number;
    std::string_view name;
};

// In the order names are compared: Mac OS first, then POSIX, then the
// stream domains.
constexpr std::array<NamedDomain, 10> kNamedDomains{{
    {kErrorDomainMacOS, kDomainNameMacOS},
    {kErrorDomainPOSIX, kDomainNamePOSIX},
    {kErrorDomainNetDB, "Net DB"},
    {kErrorDomainNetServices, "Net Services"},
    {kErrorDomainMach, "Mach"},
    {kErrorDomainFTP, "FTP"},
    {kErrorDomainHTTP, "HTTP"},
    {kErrorDomainSOCKS, "SOCKS"},
    {kErrorDomainSystemConfiguration, "System Configuration"},
    {kErrorDomainSSL, "SSL"},
}};

// Secure Transport's results for a certificate the peer cannot be trusted by.
constexpr std::array<int32_t, 6> kCertificateTrustCodes{-9807, -9812, -9813, -9814, -9815, -9843};

}  // namespace

DomainError DomainError::FromDomainName(std::string_view name, int32_t code)
{
    for (const auto& domain : kNamedDomains) {
        if (domain.name == name) return {domain.number, code};
    }
    // Not an exact inverse of ErrorDomainName: "CFStream domain 7" matches no row, so it comes
    // back as domain 2.
    return {kErrorDomainMacOS, code};
}

// The domain is tested as well because a code has meaning only within its domain: {3, -9813} is a
// trust failure, {2, -9813} is not.
bool DomainError::IsCertificateTrustFailure() const
{
    return mDomain == kErrorDomainSSL &&
           std::find(kCertificateTrustCodes.begin(), kCertificateTrustCodes.end(), mCode) != kCertificateTrustCodes.end();
}

std::string ErrorDomainName(int32_t domain)
{
    for (const auto& named : kNamedDomains) {
        if (named.number == domain) return std::string(named.name);
    }
    return "CFStream domain " + std::to_string(domain);
}

// The domain goes out as its number, so a POSIX error carries "1", not "POSIX".
DomainErrorObject NSErrorFromDomainError(DomainError error)
{
    return {std::to_string(error.GetDomain()), error.GetCode(), platform::Dictionary::Create()};
}
