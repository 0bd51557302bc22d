#include "ui/transfer/server_error_description.h"

#include "core/localized_string.h"
#include "core/throw_with_backtrace.h"
#include "core/transcript.h"
#include "core/user_action.h"

#include <boost/format.hpp>

ErrorDescription DescribeServerError(const TransferWindowError& failure)
{
    ErrorDescription description;
    if (failure.error.GetDomain() != 0) {
        // A connection fails before any command has said what it does: the
        // message then begins with the default action, not with "because".
        const std::string action = CurrentUserActionDescription();
        ScopedUserAction userAction(
            !action.empty() ? action
                            : LocalizedString("The action could not be completed",
                                              "Default failure description, used when no more specific description "
                                              "is available"));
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
