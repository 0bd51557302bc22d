/*
 * Records the stack of an exception on its way out through the shared logging object, then lets
 * the exception travel on. The throwing helpers meet in RecordExceptionBacktrace, which consults a
 * thread-local switch, so suppression on one thread leaves the others recording.
 */
#include "core/throw_with_backtrace.h"

#include "core/backtrace_log.h"
#include "core/error.h"
#include "core/logging.h"
#include "core/memory_manager.h"
#include "platform/system_log.h"

namespace {

// Absent (false) until a thread sets it.
thread_local bool gExceptionLoggingSuppressed = false;

constexpr int32_t kMemFullErr = -108;

}  // namespace

void RethrowWithBacktrace()
{
    try {
        // With no exception being handled, this bare throw ends in std::terminate.
        throw;
    } catch (...) {
        RecordExceptionBacktrace();
        throw;
    }
}

void RecordExceptionBacktrace() noexcept
{
    if (gExceptionLoggingSuppressed) return;
    // A failure to record must not replace the exception being thrown.
    try {
        Utilities::Logging::shared().backtraceLog().addCurrentBacktrace();
    } catch (...) {
        platform::SystemLog(platform::kLogSubsystem, "exceptions", platform::LogLevel::Error,
                            "Recording the stack of an exception failed");
    }
}

bool IsExceptionLoggingSuppressed()
{
    return gExceptionLoggingSuppressed;
}

void SetExceptionLoggingSuppressed(bool suppressed)
{
    gExceptionLoggingSuppressed = suppressed;
}

ScopedExceptionLoggingSuppression::ScopedExceptionLoggingSuppression()
    : mWasSuppressed(IsExceptionLoggingSuppressed())
{
    SetExceptionLoggingSuppressed(true);
}

ScopedExceptionLoggingSuppression::~ScopedExceptionLoggingSuppression()
{
    // Restoring the saved value lets scopes nest: an inner scope saves true, so its end leaves the
    // outer suppression on.
    SetExceptionLoggingSuppressed(mWasSuppressed);
}

void ThrowIfNil(const void* pointer)
{
    if (pointer != nullptr) return;
    const int32_t result = MemError();
    ThrowWithBacktrace(OSError(result != 0 ? result : kMemFullErr));
}
