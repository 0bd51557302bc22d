// The one way the system throws: the current call stack is recorded for the
// next trace report before the exception leaves the throw site. A per-thread
// switch turns the recording (and the exception log) off around attempts
// that are expected to fail.
#pragma once

// Throws a copy of the exception, of type E, after recording the stack.
template <class E>
[[noreturn]] void ThrowWithBacktrace(const E& exception);

// Rethrows the exception being handled, unchanged, after recording the stack.
// Only valid inside a catch block.
[[noreturn]] void RethrowWithBacktrace();

// Records the calling thread's stack for the next trace report, unless
// logging is suppressed on this thread. Never throws.
void RecordExceptionBacktrace() noexcept;

bool IsExceptionLoggingSuppressed();
void SetExceptionLoggingSuppressed(bool suppressed);

// Suppresses exception logging on the calling thread for its lifetime, then
// restores the switch as it found it.
class ScopedExceptionLoggingSuppression {
public:
    ScopedExceptionLoggingSuppression();
    ~ScopedExceptionLoggingSuppression();
    ScopedExceptionLoggingSuppression(const ScopedExceptionLoggingSuppression&) = delete;
    ScopedExceptionLoggingSuppression& operator=(const ScopedExceptionLoggingSuppression&) = delete;

private:
    bool mWasSuppressed;
};

// After an allocation or a resource load: a null pointer throws an OSError
// with the memory manager's last result, else -108 (out of memory).
void ThrowIfNil(const void* pointer);

template <class E>
[[noreturn]] void ThrowWithBacktrace(const E& exception)
{
    // Thrown and caught here so that the stack is taken while the throw
    // site's frames are still on it.
    try {
        throw exception;
    } catch (...) {
        RecordExceptionBacktrace();
        throw;
    }
}
