// What every catch-all block ends in: describe the exception being handled
// for an alert, write its trace report, or turn it into a result code; and
// the handlers that write a last report when the process ends.
#pragma once

#include "core/domain_error.h"

#include <cstdint>
#include <optional>
#include <string>

// What an alert shows for a failure.
struct ErrorDescription {
    std::string message;
    std::optional<std::string> explanation;
    std::optional<std::string> help;  // a help-book anchor
};

// The following are only valid inside a catch block.

// The message ("<current user action> because <what failed>."), explanation
// and help of the exception being handled. Never throws.
ErrorDescription DescribeCurrentException() noexcept;

// Writes a trace report of the exception being handled, unless exception
// logging is suppressed on this thread. Never throws.
void LogCurrentException() noexcept;

// Log the exception, then map it to a result code: bad_alloc -108,
// runtime_error -50, logic_error 32767, a NumericError its code, else -50.
int32_t OSStatusFromCurrentException() noexcept;
// The same as a DomainError; a thrown DomainError is returned as it is.
DomainError DomainErrorFromCurrentException() noexcept;

// Start-up, right after the logging set-up: installs the terminate, exit
// and crash-signal handlers that write a last trace report, and has
// exceptions that escape run-loop callbacks logged.
void InitializeExceptionLogging();
