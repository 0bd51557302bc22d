// CStreamCF: name and reverse lookups, asynchronous and blocking.
#include "transport/stream_cf.h"

#include "core/exception_logging.h"

#include <boost/assert.hpp>

DomainError CStreamCF::ResolveStart(const char* hostname)
{
    mResolvedAddr = 0;
    mResolveResult = kDomainErrorInProgress;
    mResolvingHost.StartAddresses(hostname ? hostname : "", [this](const transport::HostLookupAnswer& answer) {
        ResolvingCallback(answer, false);
    });
    return DomainError();
}

DomainError CStreamCF::CanonicalNameStart(int32_t address)
{
    mCanonicalName.clear();
    mResolveResult = kDomainErrorInProgress;
    mResolvingHost.StartNames(static_cast<uint32_t>(address), [this](const transport::HostLookupAnswer& answer) {
        ResolvingCallback(answer, true);
    });
    return DomainError();
}

void CStreamCF::ResolvingCallback(const transport::HostLookupAnswer& answer, bool names)
{
    ScopedErrorHandler handler(mResolvingErrorHandler);
    try {
        if (answer.error) {
            mResolveResult = answer.error;
        } else if (names) {
            mCanonicalName = answer.names.empty() ? std::string() : answer.names.front();
            mResolveResult = mCanonicalName.empty() ? transport::kLookupFoundNothing : DomainError();
        } else {
            mResolvedAddr = transport::FirstIPv4Address(answer.addresses);
            mResolveResult = mResolvedAddr == 0 ? transport::kLookupFoundNothing : DomainError();
        }
        WakeOwner();
    } catch (...) {
        HandleCurrentException();
    }
}

void CStreamCF::HandleResolvingError()
{
    mResolveResult = DomainErrorFromCurrentException();
    WakeOwner();
}

DomainError CStreamCF::ResolveResult(uint32_t* address)
{
    if (mResolveResult.IsInProgress()) CancelOwnerWake();
    *address = mResolvedAddr;
    return mResolveResult;
}

DomainError CStreamCF::CanonicalNameResult(std::string* name)
{
    if (mResolveResult.IsInProgress()) CancelOwnerWake();
    *name = mCanonicalName;
    return mResolveResult;
}

DomainError CStreamCF::Resolve(const char* hostname, uint32_t* address)
{
    const transport::HostLookupAnswer answer = transport::InstalledHostResolver()->LookUpAddresses(hostname ? hostname : "");
    if (answer.error) return answer.error;
    const uint32_t found = transport::FirstIPv4Address(answer.addresses);
    if (found == 0) return transport::kLookupFoundNothing;
    *address = found;
    return DomainError();
}

DomainError CStreamCF::CanonicalName(uint32_t address, std::string* name)
{
    const transport::HostLookupAnswer answer = transport::InstalledHostResolver()->LookUpNames(address);
    if (answer.error) return answer.error;
    if (answer.names.empty() || answer.names.front().empty()) return transport::kLookupFoundNothing;
    *name = answer.names.front();
    return DomainError();
}
