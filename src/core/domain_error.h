// The result of every protocol, transport and engine step that must not
// throw: an error domain and a code within it. Code 0 means "no error" in
// every domain; {2, 1} means the step is still in progress.
#pragma once

#include "platform/value.h"

#include <cstdint>
#include <string>
#include <string_view>

// Error domain numbers. POSIX and Mac OS are fixed by the error model; the
// stream domains have numbers of their own, distinct from those two.
inline constexpr int32_t kErrorDomainPOSIX = 1;
inline constexpr int32_t kErrorDomainMacOS = 2;
inline constexpr int32_t kErrorDomainSSL = 3;
inline constexpr int32_t kErrorDomainHTTP = 4;
inline constexpr int32_t kErrorDomainSOCKS = 5;
inline constexpr int32_t kErrorDomainFTP = 6;
inline constexpr int32_t kErrorDomainNetServices = 10;
inline constexpr int32_t kErrorDomainMach = 11;
inline constexpr int32_t kErrorDomainNetDB = 12;
inline constexpr int32_t kErrorDomainSystemConfiguration = 17;

// The names that OSError and POSIXError carry and that error-message keys use.
inline constexpr std::string_view kDomainNameMacOS = "Mac OS";
inline constexpr std::string_view kDomainNamePOSIX = "POSIX";

class DomainError {
public:
    constexpr DomainError() = default;  // no error: {2, 0}
    constexpr DomainError(int32_t domain, int32_t code) : mDomain(domain), mCode(code) {}

    static constexpr DomainError FromOSStatus(int32_t code) { return {kErrorDomainMacOS, code}; }
    static constexpr DomainError FromErrno(int error) { return {kErrorDomainPOSIX, error}; }
    // The domain whose name equals `name` (case-sensitive); domain 2 when none does.
    static DomainError FromDomainName(std::string_view name, int32_t code);

    constexpr int32_t GetDomain() const { return mDomain; }
    constexpr int32_t GetCode() const { return mCode; }

    // True when an error happened (the code is not 0), whatever the domain.
    constexpr explicit operator bool() const { return mCode != 0; }
    constexpr bool IsInProgress() const { return mDomain == kErrorDomainMacOS && mCode == 1; }
    // A TLS-domain result that says the server's certificate is not trusted.
    bool IsCertificateTrustFailure() const;

    // Equal codes, and equal domains unless the code is 0: every "no error"
    // equals every other.
    friend constexpr bool operator==(DomainError a, DomainError b)
    {
        return a.mCode == b.mCode && (a.mCode == 0 || a.mDomain == b.mDomain);
    }

private:
    int32_t mDomain = kErrorDomainMacOS;
    int32_t mCode = 0;
};

// The name of a domain number: "POSIX", "Mac OS", "Net DB"... or
// "CFStream domain <number>" for a number the table lacks.
std::string ErrorDomainName(int32_t domain);

// The platform error object of a DomainError: the domain number as signed
// decimal text, the code, and an empty user-information dictionary.
struct DomainErrorObject {
    std::string domain;
    int32_t code = 0;
    platform::DictionaryRef userInfo;
};
DomainErrorObject NSErrorFromDomainError(DomainError error);

inline constexpr DomainError kDomainErrorNone{kErrorDomainMacOS, 0};
inline constexpr DomainError kDomainErrorInProgress{kErrorDomainMacOS, 1};
inline constexpr DomainError kDomainErrorServerToServerFailed{kErrorDomainMacOS, -21016};
inline constexpr DomainError kDomainErrorDamagedRecord{kErrorDomainMacOS, -21017};
inline constexpr DomainError kDomainErrorPathTooLong{kErrorDomainMacOS, -21018};
inline constexpr DomainError kDomainErrorNoResumeRecord{kErrorDomainMacOS, -21023};
inline constexpr DomainError kDomainErrorPartialFileMissing{kErrorDomainMacOS, -21025};
