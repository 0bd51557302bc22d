#include "core/error_handler.h"

#include "core/exception_logging.h"
#include "core/throw_with_backtrace.h"

#include <utility>

namespace {

// Program-wide, main thread only; never destroyed, so that handlers kept by
// late work stay valid at exit.
ErrorHandler& Active()
{
    static ErrorHandler* handler = new ErrorHandler;
    return *handler;
}

ErrorHandler& Deferred()
{
    static ErrorHandler* handler = new ErrorHandler;
    return *handler;
}

}  // namespace

ErrorHandler::ErrorHandler()
    : mHandler([] { RethrowWithBacktrace(); })
{
}

ErrorHandler::ErrorHandler(Callable handler)
    : mHandler(std::move(handler)),
      mOuter(std::make_shared<const ErrorHandler>(Deferred()))
{
}

ErrorHandler ErrorHandler::GetDeferred()
{
    return Deferred();
}

void ErrorHandler::InstallBoth(const ErrorHandler& handler)
{
    Active() = handler;
    Deferred() = handler;
}

void ErrorHandler::InstallDeferred(const ErrorHandler& handler)
{
    Deferred() = handler;
}

void ErrorHandler::Invoke(const ErrorHandler& handler)
{
    // The callable may install other handlers; a copy keeps the one that
    // runs (and its chain) alive until it returns.
    const ErrorHandler running = handler;
    try {
        running.mHandler();
    } catch (...) {
        if (running.mOuter) {
            Invoke(*running.mOuter);
        } else {
            RethrowWithBacktrace();
        }
    }
}

void HandleCurrentException() noexcept
{
    try {
        ErrorHandler::Invoke(Active());
    } catch (...) {
        LogCurrentException();
    }
}

ScopedErrorHandler::ScopedErrorHandler(const ErrorHandler& handler)
    : mSavedActive(Active()),
      mSavedDeferred(Deferred())
{
    ErrorHandler::InstallBoth(handler);
}

ScopedErrorHandler::~ScopedErrorHandler()
{
    Active() = std::move(mSavedActive);
    Deferred() = std::move(mSavedDeferred);
}

ScopedDeferredErrorHandler::ScopedDeferredErrorHandler(const ErrorHandler& handler)
    : mSavedDeferred(Deferred())
{
    ErrorHandler::InstallDeferred(handler);
}

ScopedDeferredErrorHandler::~ScopedDeferredErrorHandler()
{
    Deferred() = std::move(mSavedDeferred);
}
