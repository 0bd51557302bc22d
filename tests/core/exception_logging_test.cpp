/*
 * Checks what a caught exception is turned into and which stacks its trace report holds. A Thrower
 * raises one kind of exception, and Convert catches it and calls a converter while the exception
 * is still being handled. The report tests flush the shared backtrace log, list the reports that
 * exist, throw and log, and then look at what was added. That log outlives the single test, so
 * without the flush at the start, stacks left by one test would be counted in the report of the
 * next.
 */
#include "core/assertion.h"
#include "core/backtrace_log.h"
#include "core/error.h"
#include "core/exception_logging.h"
#include "core/logging.h"
#include "core/throw_with_backtrace.h"
#include "core/report_files.h"

#include <boost/optional.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using core_test::FileText;
using core_test::NewReports;
using core_test::Occurrences;
using core_test::WrittenReports;

// Counted to learn how many stacks a report holds.
const std::string kStackHeading = ":: Recorded at";

// Holding the throw as a callable lets one table mix types that share no base class, such as int
// and std::bad_alloc. The name labels the failing row.
struct Thrower {
    const char* name;
    std::function<void()> raise;
};

const Thrower kOSError{"OSError -43", [] { ThrowWithBacktrace(OSError(-43)); }};
const Thrower kOutOfRange{"out_of_range", [] { ThrowWithBacktrace(std::out_of_range("index")); }};
const Thrower kRangeError{"range_error", [] { ThrowWithBacktrace(std::range_error("no selection")); }};
const Thrower kRuntimeError{"runtime_error", [] { ThrowWithBacktrace(std::runtime_error("failed")); }};
const Thrower kBadAlloc{"bad_alloc", [] { ThrowWithBacktrace(std::bad_alloc()); }};
const Thrower kDomainError{"DomainError {1, 5}", [] { ThrowWithBacktrace(DomainError(kErrorDomainPOSIX, 5)); }};
const Thrower kPOSIXError{"POSIXError 2", [] { ThrowWithBacktrace(POSIXError(2)); }};
const Thrower kUnixError{"NumericError UNIX 32", [] { ThrowWithBacktrace(NumericError("UNIX", 32)); }};
const Thrower kSSLError{"NumericError SSL -9814", [] { ThrowWithBacktrace(NumericError("SSL", -9814)); }};
const Thrower kPlainError{"Error", [] { ThrowWithBacktrace(Error("it broke", "Try again.")); }};
// Not derived from std::exception, so the converters have to cope with an exception that offers
// neither a code nor a text. Both tables expect -50 for it.
const Thrower kInteger{"int", [] { ThrowWithBacktrace(7); }};

// Runs the converter inside the handler because the exception is current only there. Getting past
// the try means that raise returned, which is recorded as a failure; the caller then gets a
// default-made Result, so Result needs a default constructor.
template <class Result>
Result Convert(const Thrower& thrower, Result (*converter)())
{
    try {
        thrower.raise();
    } catch (...) {
        return converter();
    }
    ADD_FAILURE() << "nothing thrown";
    return Result();
}

int32_t OSStatus()
{
    return OSStatusFromCurrentException();
}

DomainError AsDomainError()
{
    return DomainErrorFromCurrentException();
}

// Writes out whatever earlier tests left recorded, so that the next report
// holds only the stacks of the test that writes it.
void StartWithNoRecordedStacks()
{
    // The last argument makes flush wait for the report. Otherwise it could turn up after the test
    // has listed the existing reports and be taken for a new one.
    Utilities::Logging::shared().backtraceLog().flush("test start", std::nullopt, true);
}

TEST(ExceptionConvertersTest, OSStatusMapsEachKindOfException)
{
    // The codes of OSError, POSIXError and NumericError come through unchanged, so UNIX 32 gives
    // 32. The code of a DomainError does not: {POSIX, 5} gives -50, like a plain Error.
    // out_of_range and range_error differ too, 32767 against -50; the first is a logic_error in
    // the standard library, the second a runtime_error.
    const std::pair<Thrower, int32_t> cases[] = {
        {kOSError, -43},      {kOutOfRange, 32767}, {kRangeError, -50}, {kRuntimeError, -50},
        {kBadAlloc, -108},    {kDomainError, -50},  {kPOSIXError, 2},   {kUnixError, 32},
        {kPlainError, -50},   {kInteger, -50},
    };
    for (const auto& [thrower, status] : cases) {
        SCOPED_TRACE(thrower.name);
        EXPECT_EQ(Convert(thrower, OSStatus), status);
    }
}

TEST(ExceptionConvertersTest, DomainErrorMapsEachKindOfException)
{
    // Here a DomainError keeps both its domain and its code. POSIXError and SSL errors also keep a
    // domain of their own, whereas UNIX 32 arrives in the macOS domain, still as 32.
    const std::pair<Thrower, DomainError> cases[] = {
        {kDomainError, {kErrorDomainPOSIX, 5}},
        {kBadAlloc, {kErrorDomainMacOS, -108}},
        {kRuntimeError, {kErrorDomainMacOS, -50}},
        {kRangeError, {kErrorDomainMacOS, -50}},
        {kOutOfRange, {kErrorDomainMacOS, 32767}},
        {kPOSIXError, {kErrorDomainPOSIX, 2}},
        {kOSError, {kErrorDomainMacOS, -43}},
        {kUnixError, {kErrorDomainMacOS, 32}},
        {kSSLError, {kErrorDomainSSL, -9814}},
        {kPlainError, {kErrorDomainMacOS, -50}},
        {kInteger, {kErrorDomainMacOS, -50}},
    };
    for (const auto& [thrower, expected] : cases) {
        SCOPED_TRACE(thrower.name);
        const DomainError error = Convert(thrower, AsDomainError);
        EXPECT_EQ(error.GetDomain(), expected.GetDomain());
        EXPECT_EQ(error.GetCode(), expected.GetCode());
    }
}

TEST(ThrowWithBacktraceTest, HandlersForTheThrownTypeCatchIt)
{
    try {
        // Caught through the base class on purpose: the dynamic_cast shows that the object in
        // flight is still an OSError and was not cut down to NumericError on the way.
        ThrowWithBacktrace(OSError(-43));
    } catch (const NumericError& error) {
        EXPECT_NE(dynamic_cast<const OSError*>(&error), nullptr);
        EXPECT_EQ(error.GetCode(), -43);
    }
    EXPECT_THROW(ThrowWithBacktrace(DomainError(kErrorDomainMacOS, -43)), DomainError);
    try {
        try {
            ThrowWithBacktrace(std::out_of_range("index"));
        } catch (...) {
            // Called inside a catch-all, where the static type is unknown. The outer handler shows
            // that the type and the text both survive the second throw.
            RethrowWithBacktrace();
        }
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "index");
    }
}

TEST(LogCurrentExceptionTest, WritesOneReportWithTheThrowAndCatchStacks)
{
    StartWithNoRecordedStacks();
    // Listed after the starting flush, so that a report made by that flush is not among the new
    // ones.
    const auto before = WrittenReports();
    try {
        ThrowWithBacktrace(std::runtime_error("widget exploded"));
    } catch (...) {
        LogCurrentException();
    }
    const auto added = NewReports(before);
    ASSERT_EQ(added.size(), 1u);
    const std::string report = FileText(added.front());
    EXPECT_NE(report.find("because an error has occurred."), std::string::npos) << report;
    EXPECT_NE(report.find("widget exploded"), std::string::npos) << report;
    // One stack comes from the throw and one from the catch in which LogCurrentException ran.
    EXPECT_EQ(Occurrences(report, kStackHeading), 2u) << report;
}

TEST(ExceptionLoggingSuppressionTest, SuppressedThreadWritesNoReportButStillConverts)
{
    StartWithNoRecordedStacks();
    const auto before = WrittenReports();
    {
        // Has to cover the throw as well as the logging, since a stack is already recorded at the
        // throw. The conversion to -43 does not depend on the switch.
        const ScopedExceptionLoggingSuppression suppression;
        try {
            ThrowWithBacktrace(OSError(-43));
        } catch (...) {
            LogCurrentException();
            EXPECT_EQ(OSStatusFromCurrentException(), -43);
        }
    }
    EXPECT_TRUE(NewReports(before).empty());

    // Nor did it record stacks: the next report holds only its own two.
    try {
        ThrowWithBacktrace(OSError(-43));
    } catch (...) {
        LogCurrentException();
    }
    // Still compared with the list from the start of the test, so a size of 1 also rules out a
    // late report from the suppressed scope.
    const auto added = NewReports(before);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(Occurrences(FileText(added.front()), kStackHeading), 2u);
}

TEST(ExceptionLoggingSuppressionTest, SwitchIsPerThreadAndScopesRestoreWhatTheyFound)
{
    StartWithNoRecordedStacks();
    EXPECT_FALSE(IsExceptionLoggingSuppressed());
    {
        const ScopedExceptionLoggingSuppression outer;
        {
            // Ends while the outer scope is alive. A destructor that simply switched suppression
            // off would fail the next check; it must put back the true it found.
            const ScopedExceptionLoggingSuppression inner;
        }
        EXPECT_TRUE(IsExceptionLoggingSuppressed());
    }
    EXPECT_FALSE(IsExceptionLoggingSuppressed());

    // Sets the switch by hand and leaves it set when it ends. The check after the join shows that
    // the main thread's own switch was not touched.
    std::thread quiet([] {
        SetExceptionLoggingSuppressed(true);
        for (int i = 0; i < 3; ++i) {
            try {
                ThrowWithBacktrace(std::runtime_error("expected"));
            } catch (...) {
                LogCurrentException();
            }
        }
    });
    quiet.join();
    EXPECT_FALSE(IsExceptionLoggingSuppressed());

    const auto before = WrittenReports();
    try {
        ThrowWithBacktrace(std::runtime_error("reported"));
    } catch (...) {
        LogCurrentException();
    }
    const auto added = NewReports(before);
    ASSERT_EQ(added.size(), 1u);
    // Any stack that the three throws of the quiet thread had left recorded would be added to
    // these two.
    EXPECT_EQ(Occurrences(FileText(added.front()), kStackHeading), 2u);
}

TEST(AssertionFailedTest, WritesItsReportAtOnceAndThrowsALogicError)
{
    StartWithNoRecordedStacks();
    const auto before = WrittenReports();
    // The checks in the handler do not run if nothing is thrown, so the flag is what makes that
    // case fail.
    bool caught = false;
    try {
        // The message quotes these in another order: expression, file, function, line. The handler
        // does not call LogCurrentException, so the report found below was written by
        // AssertionFailed itself.
        AssertionFailed("ready", "void Start()", "start.cpp", 3);
    } catch (const std::logic_error& error) {
        caught = true;
        EXPECT_STREQ(error.what(), "Assertion (ready) failed in \"start.cpp\", function \"void Start()\", line 3");
    }
    EXPECT_TRUE(caught);
    const auto added = NewReports(before);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_NE(FileText(added.front()).find("Assertion (ready) failed"), std::string::npos);
}

TEST(AssertionFailedTest, BoostAssertionsArriveAsLogicErrors)
{
    // Reading an empty boost::optional sets off Boost's own assertion, which has to arrive here as
    // an exception instead of ending the process. The file and line that follow belong to Boost's
    // header, so the text is compared only up to them.
    const boost::optional<int> empty;
    bool caught = false;
    try {
        (void)*empty;
    } catch (const std::logic_error& error) {
        caught = true;
        EXPECT_NE(std::string(error.what()).find("Assertion (this->is_initialized()) failed in"), std::string::npos)
            << error.what();
    }
    EXPECT_TRUE(caught);
}

}  // namespace
