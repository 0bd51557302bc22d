/*
 * Logs whatever AssertionFailed throws and swallows it, so the code that made the failed check
 * carries on.
 */
#include "protocol/sftp/assertion_report.h"

#include "core/assertion.h"
#include "core/exception_logging.h"

namespace sftp {

void ReportAssertion(const char* condition, const char* function, const char* file, int line) noexcept
{
    try {
        AssertionFailed(condition, function, file, line);
    } catch (...) {
        LogCurrentException();
    }
}

}  // namespace sftp
