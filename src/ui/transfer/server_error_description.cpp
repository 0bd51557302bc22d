#include "ui/transfer/server_error_description.h"

#include "core/localized_string.h"
#include "core/throw_with_backtrace.h"
#include "core/transcript.h"

#include <boost/format.hpp>

ErrorDescription DescribeServerError(const TransferWindowError& failure)
{
    ErrorDescription description;
    if (failure.error.GetDomain() != 0) {
        try {
            ThrowWithBacktrace(failure.error);
        } catch (...) {
            LogCurrentException();
            description = DescribeCurrentException();
        }
    }
    if (!failure.message.empty()) {
        description.explanation =
            description.explanation
                ? (boost::format(LocalizedString("%1%\nServer responded: \"%2%\"",
                                                 "Server error explanation; %1% = explanation, %2% = server reply")) %
                   *description.explanation % failure.message)
                      .str()
                : failure.message;
    }
    tprintf("%s (%s)\n", description.message.c_str(), description.explanation.value_or("").c_str());
    return description;
}
