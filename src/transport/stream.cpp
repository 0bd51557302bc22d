#include "transport/stream.h"

#include <cstdio>
#include <vector>

namespace {

// Prints the message and passes the value through, so a fallback can report and return in one
// expression. T is taken from the value, which is why the port fallbacks spell out uint16_t(0).
template <class T>
T MustBeOverridden(const char* message, T value)
{
    std::fprintf(stderr, "%s\n", message);
    return value;
}

}  // namespace

CStream::~CStream() = default;

CStream* CStream::Init(CStreamCallback wake, CStreamCallback cancelWake, void* context)
{
    SetCallbacks(wake, cancelWake, context);
    // Marks the stream idle and clears the old result; a connection still open is not released
    // here.
    mID = -1;
    mResult = DomainError();
    return this;
}

void CStream::SetCallbacks(CStreamCallback wake, CStreamCallback cancelWake, void* context)
{
    mWakeCallback = wake;
    mCancelWakeCallback = cancelWake;
    mCallbackContext = context;
}

DomainError CStream::Result() { return mResult; }

bool CStream::Connected() { return MustBeOverridden("CStream::Connected() must be overridden!", false); }
// The neutral answer is true here and false for Connected, so a stream without overrides looks
// closed to an owner that polls it.
bool CStream::Disconnected() { return MustBeOverridden("CStream::Disconnected() must be overridden!", true); }
uint32_t CStream::LocalAddr() { return MustBeOverridden("CStream::LocalAddr() must be overridden!", 0u); }
uint16_t CStream::LocalPort() { return MustBeOverridden("CStream::LocalPort() must be overridden!", uint16_t(0)); }
uint32_t CStream::RemoteAddr() { return MustBeOverridden("CStream::RemoteAddr() must be overridden!", 0u); }
uint16_t CStream::RemotePort() { return MustBeOverridden("CStream::RemotePort() must be overridden!", uint16_t(0)); }

DomainError CStream::Connect(const char*, uint16_t, uint16_t, bool, long, bool, bool, const char*, bool, bool)
{
    return MustBeOverridden("CStream::Connect() must be overridden!", kStreamNotImplemented);
}

DomainError CStream::Resolve(const char*, uint32_t*)
{
    return MustBeOverridden("CStream::Resolve() must be overridden!", kStreamNotImplemented);
}

DomainError CStream::CanonicalName(uint32_t, std::string*)
{
    return MustBeOverridden("CStream::CanonicalName() must be overridden!", kStreamNotImplemented);
}

DomainError CStream::EnableSSL() { return MustBeOverridden("CStream::EnableSSL() must be overridden!", kStreamNotImplemented); }

DomainError CStream::Read(void*, int64_t*) { return MustBeOverridden("CStream::Read() must be overridden!", kStreamNotImplemented); }

bool CStream::CanWrite() { return true; }

DomainError CStream::Write(const void*, int64_t)
{
    return MustBeOverridden("CStream::Write() must be overridden!", kStreamNotImplemented);
}

DomainError CStream::FlushInput()
{
    std::vector<unsigned char> scratch(2048);
    for (;;) {
        // Read overwrites count with what it copied, so the full capacity is set again on each
        // pass. With 5000 bytes buffered, passes may take 2048, 2048 and 904, and the next one
        // returns 0 and ends the loop.
        int64_t count = static_cast<int64_t>(scratch.size());
        mResult = Read(scratch.data(), &count);
        // An error ends the loop too and stays in mResult, where Result() finds it; a drained
        // stream leaves mResult clear.
        if (mResult || count == 0) break;
    }
    return mResult;
}

DomainError CStream::Interrupt() { return MustBeOverridden("CStream::Interrupt() must be overridden!", kStreamNotImplemented); }
DomainError CStream::Disconnect() { return MustBeOverridden("CStream::Disconnect() must be overridden!", kStreamNotImplemented); }
DomainError CStream::Release() { return MustBeOverridden("CStream::Release() must be overridden!", kStreamNotImplemented); }

void CStream::Dispose()
{
    // Release has to come before the delete, because this class's destructor does not call it. The
    // stream must have been made with new, and the caller's pointer is dead afterwards.
    Release();
    delete this;
}

// Unlike the fallbacks above, the four lookup ones return their error without printing anything.
DomainError CStream::ResolveStart(const char*) { return kStreamNotImplemented; }
DomainError CStream::ResolveResult(uint32_t*) { return kStreamNotImplemented; }
DomainError CStream::CanonicalNameStart(int32_t) { return kStreamNotImplemented; }
DomainError CStream::CanonicalNameResult(std::string*) { return kStreamNotImplemented; }

void CStream::WakeOwner()
{
    // Both callbacks are optional: a null one makes the call do nothing.
    if (mWakeCallback) mWakeCallback(this, mCallbackContext);
}

void CStream::CancelOwnerWake()
{
    if (mCancelWakeCallback) mCancelWakeCallback(this, mCallbackContext);
}
