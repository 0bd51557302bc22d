// Assertion reports that do not stop the caller: the failed condition is
// written to a trace report and the code goes on with its safe fallback.
#pragma once

namespace sftp {

void ReportAssertion(const char* condition, const char* function, const char* file, int line) noexcept;

}  // namespace sftp

#define SFTP_CHECK(condition) \
    ((condition) ? true : (::sftp::ReportAssertion(#condition, __func__, __FILE__, __LINE__), false))
