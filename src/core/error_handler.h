// Error handler chains: who deals with an exception that escapes a run-loop
// callback. The active handler deals with failures now; the deferred one is
// kept by work set up now to run later, which reinstalls it when it runs.
// Each handler falls back to the handler that was deferred when it was made.
#pragma once

#include <functional>
#include <memory>

class ErrorHandler {
public:
    // Deals with the exception being handled: returns when it is handled,
    // throws (normally rethrows it) to pass it to the next handler out.
    using Callable = std::function<void()>;

    // Passes every exception on; no fallback.
    ErrorHandler();
    // Falls back to the handler deferred at this moment.
    explicit ErrorHandler(Callable handler);

    static ErrorHandler GetDeferred();
    // Active and deferred become the handler.
    static void InstallBoth(const ErrorHandler& handler);
    static void InstallDeferred(const ErrorHandler& handler);

    // Runs the chain for the exception being handled; throws when no handler
    // of the chain returns.
    static void Invoke(const ErrorHandler& handler);

private:
    Callable mHandler;
    std::shared_ptr<const ErrorHandler> mOuter;
};

// From a catch-all block: the active chain deals with the exception being
// handled; what no handler takes is written to a trace report. Never throws.
void HandleCurrentException() noexcept;

// Makes the handler active and deferred for its lifetime.
class ScopedErrorHandler {
public:
    explicit ScopedErrorHandler(const ErrorHandler& handler);
    ~ScopedErrorHandler();
    ScopedErrorHandler(const ScopedErrorHandler&) = delete;
    ScopedErrorHandler& operator=(const ScopedErrorHandler&) = delete;

private:
    ErrorHandler mSavedActive;
    ErrorHandler mSavedDeferred;
};

// Makes the handler deferred for its lifetime.
class ScopedDeferredErrorHandler {
public:
    explicit ScopedDeferredErrorHandler(const ErrorHandler& handler);
    ~ScopedDeferredErrorHandler();
    ScopedDeferredErrorHandler(const ScopedDeferredErrorHandler&) = delete;
    ScopedDeferredErrorHandler& operator=(const ScopedDeferredErrorHandler&) = delete;

private:
    ErrorHandler mSavedDeferred;
};
