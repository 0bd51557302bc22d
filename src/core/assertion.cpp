#include "core/assertion.h"

#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/throw_with_backtrace.h"

#include <boost/assert.hpp>
#include <boost/format.hpp>

#include <stdexcept>
#include <string>

namespace {

const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

std::string AssertionText(const char* condition, const char* function, const char* file, int64_t line)
{
    if (function == nullptr) {
        return (boost::format(LocalizedString("Assertion (%1%) failed in \"%2%\"",
                                              "Assertion error message; %1% = condition, %2% = filename")) %
                OrEmpty(condition) % OrEmpty(file))
            .str();
    }
    return (boost::format(LocalizedString("Assertion (%1%) failed in \"%2%\", function \"%3%\", line %4%",
                                          "Assertion error message; %1% = condition, %2% = filename, %3% = function "
                                          "name, %4% = line number")) %
            OrEmpty(condition) % OrEmpty(file) % function % line)
        .str();
}

}  // namespace

void AssertionFailed(const char* condition, const char* function, const char* file, int64_t line)
{
    try {
        ThrowWithBacktrace(std::logic_error(AssertionText(condition, function, file, line)));
    } catch (...) {
        // The report is written here, where the failure is known; whoever
        // catches the logic_error further out may log it again.
        LogCurrentException();
        RethrowWithBacktrace();
    }
}

void AssertionFailedInFile(const char* condition, const char* file, int32_t line)
{
    AssertionFailed(condition, "unknown", file, line);
}

// boost's assertion-handler hook (BOOST_ENABLE_ASSERT_HANDLER is defined for
// everything that uses this library).
namespace boost {

void assertion_failed(char const* expr, char const* function, char const* file, long line)
{
    AssertionFailed(expr, function, file, line);
}

void assertion_failed_msg(char const* expr, char const* /*msg*/, char const* function, char const* file, long line)
{
    AssertionFailed(expr, function, file, line);
}

}  // namespace boost
