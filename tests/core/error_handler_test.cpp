/*
 * Drives the chain of error handlers: an exception being handled goes to the innermost active
 * handler, which takes it by returning or passes it outward by throwing again. An exception that
 * no handler takes ends in a trace report, so the tests check both the recorded calls and the
 * number of new reports. Scoped objects install active or deferred handlers and put the earlier
 * ones back in reverse order. Handlers belong to a thread, and exceptions escaping run loop
 * callbacks enter the same chain.
 */
#include "core/error_handler.h"
#include "core/exception_logging.h"
#include "core/backtrace_log.h"
#include "core/logging.h"
#include "core/report_files.h"
#include "core/throw_with_backtrace.h"
#include "platform/run_loop.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using core_test::NewReports;
using core_test::WrittenReports;

// Handlers that note their name and the exception they saw, then either
// take it (return) or pass it on (rethrow).
struct Recorder {
    std::vector<std::string> calls;

    // The handler keeps a pointer to this recorder, so the recorder must outlive it. The tests
    // declare the recorder before the scopes, which are then destroyed first.
    ErrorHandler handler(const std::string& name, bool takes)
    {
        return ErrorHandler([this, name, takes] {
            try {
                // A bare throw raises the exception being handled again so that it can be caught
                // by type. It needs a current exception; without one the program would terminate.
                throw;
            } catch (const std::exception& error) {
                calls.push_back(name + ":" + error.what());
            }
            // The inner catch has ended here, so the current exception is again the one the
            // handler was invoked for, and this passes it on unchanged.
            if (!takes) throw;
        });
    }
};

void HandleFailure(const char* what)
{
    try {
        // Really throws the exception and handles it within the catch block, since both the
        // handlers and the report work on the current exception.
        ThrowWithBacktrace(std::runtime_error(what));
    } catch (...) {
        HandleCurrentException();
    }
}

TEST(ErrorHandlerTest, WithNothingInstalledTheExceptionGoesToOneReport)
{
    const auto before = WrittenReports();
    HandleFailure("nobody handles this");
    EXPECT_EQ(NewReports(before).size(), 1u);
}

TEST(ErrorHandlerTest, HandlerThatReturnsEndsTheChainAndNothingIsLogged)
{
    Recorder recorder;
    const ScopedErrorHandler outer(recorder.handler("outer", true));
    const ScopedErrorHandler inner(recorder.handler("inner", true));
    const auto before = WrittenReports();
    HandleFailure("taken");
    // The inner handler returned, so the outer one must not appear at all.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"inner:taken"}));
    EXPECT_TRUE(NewReports(before).empty());
}

TEST(ErrorHandlerTest, HandlerThatRethrowsFallsBackOutwardAndTheEndOfTheChainIsLogged)
{
    Recorder recorder;
    const ScopedErrorHandler outer(recorder.handler("outer", false));
    const ScopedErrorHandler inner(recorder.handler("inner", false));
    const auto before = WrittenReports();
    HandleFailure("passed on");
    // Both handlers see the same exception, innermost first, and only after the outer one has also
    // passed it on does a single report follow.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"inner:passed on", "outer:passed on"}));
    EXPECT_EQ(NewReports(before).size(), 1u);
}

TEST(ErrorHandlerTest, ScopesInstallAndRestoreActiveAndDeferred)
{
    Recorder recorder;
    const ScopedErrorHandler a(recorder.handler("A", true));
    {
        const ScopedErrorHandler b(recorder.handler("B", true));
        HandleFailure("1");
    }
    HandleFailure("2");
    {
        // This scope changes the deferred handler and leaves the active one alone, so the same
        // moment has C as deferred and A as active.
        const ScopedDeferredErrorHandler deferredC(recorder.handler("C", true));
        HandleFailure("3");  // C is only deferred: A stays active
        try {
            throw std::runtime_error("4");
        } catch (...) {
            ErrorHandler::Invoke(ErrorHandler::GetDeferred());
        }
    }
    try {
        throw std::runtime_error("5");
    } catch (...) {
        // With C's scope closed, the deferred handler is A again, although A was installed by a
        // ScopedErrorHandler: that kind of scope sets the active and the deferred handler
        // together.
        ErrorHandler::Invoke(ErrorHandler::GetDeferred());
    }
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"B:1", "A:2", "A:3", "C:4", "A:5"}));
}

TEST(ErrorHandlerTest, HandlerMadeUnderADeferredScopeKeepsItsFallbackAfterTheScope)
{
    Recorder recorder;
    ErrorHandler windowHandler;
    {
        const ScopedDeferredErrorHandler deferred(recorder.handler("A", true));
        // The handler picks up its fallback when it is made, here the deferred handler A, and
        // carries it along when assigned to the variable outside.
        windowHandler = recorder.handler("window", false);
    }
    const ScopedErrorHandler active(windowHandler);
    HandleFailure("stream failed");
    // A's scope ended before the failure and A is not installed any more, yet it is still reached
    // through the window handler that passed the exception on.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"window:stream failed", "A:stream failed"}));
}

TEST(ErrorHandlerTest, HandlerCanReplaceTheActiveHandlerWhileItRuns)
{
    Recorder recorder;
    const ScopedErrorHandler outer(recorder.handler("outer", true));
    std::vector<std::string> calls;
    const ScopedErrorHandler replacing(ErrorHandler([&calls, &recorder] {
        calls.push_back("replacing");
        // Replaces the active handler while it is running, so the running handler must stay alive
        // until it has finished.
        ErrorHandler::InstallBoth(recorder.handler("replacement", true));
        throw;
    }));
    HandleFailure("x");
    EXPECT_EQ(calls, (std::vector<std::string>{"replacing"}));
    // The exception goes to the fallback fixed when the running handler was made, which is
    // "outer". The replacement just installed is not consulted for it.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"outer:x"}));
}

TEST(ErrorHandlerTest, ExceptionsEscapingRunLoopCallbacksReachTheActiveHandlerOrAReport)
{
    InitializeExceptionLogging();
    Recorder recorder;
    const ScopedErrorHandler active(recorder.handler("active", true));
    const auto failing = [] { ThrowWithBacktrace(std::runtime_error("callback failed")); };

    platform::RunLoop loop;
    bool ran = false;
    // The failing callback is posted first. The second one can set the flag only if the loop
    // survives the exception and goes on to the next callback.
    loop.post(failing);
    loop.post([&ran] { ran = true; });
    // The time limit turns a loop that stopped working into a failed check instead of a test that
    // hangs.
    EXPECT_TRUE(loop.runUntil([&ran] { return ran; }, std::chrono::seconds(10)));
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"active:callback failed"}));

    // Another thread has no handlers of its own: the failure goes to a report.
    const auto before = WrittenReports();
    std::thread worker([&failing] {
        platform::RunLoop workerLoop;
        bool done = false;
        workerLoop.post(failing);
        workerLoop.post([&done] { done = true; });
        workerLoop.runUntil([&done] { return done; }, std::chrono::seconds(10));
    });
    // Joining first makes sure the worker has finished before its report is counted.
    worker.join();
    // Still one call, from the main thread: the handler installed there must not see the worker's
    // failure.
    EXPECT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(NewReports(before).size(), 1u);
}

}  // namespace
