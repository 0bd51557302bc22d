// Failed assertions: the assertion text is written to a trace report at once
// and then thrown on as a std::logic_error to the caller's handlers. The
// boost headers' own assertions (BOOST_ASSERT, an empty optional's access)
// arrive here through boost's assertion-handler hook, so code asserts with
// BOOST_ASSERT.
#pragma once

#include <cstdint>

// "Assertion (<condition>) failed in "<file>", function "<function>", line
// <line>", or without a function "Assertion (<condition>) failed in "<file>"".
[[noreturn]] void AssertionFailed(const char* condition, const char* function, const char* file, int64_t line);

// The same with the function named "unknown".
[[noreturn]] void AssertionFailedInFile(const char* condition, const char* file, int32_t line);
