#include "ui/transfer/server_error_description.h"

#include "core/localized_string.h"
#include "core/throw_with_backtrace.h"
#include "core/transcript.h"
#include "core/user_action.h"
#include "engine/window/transfer_window.h"
#include "protocol/ftp/ftp_errors.h"
#include "protocol/sftp/sftp_errors.h"
#include "transport/host_lookup.h"

#include <boost/format.hpp>

namespace {

// A login refused or a server name that names no host says all there is to
// say in one sentence about the window's server: the default "because"
// message would only repeat the action in general words.
std::optional<std::string> ConnectionFailureMessage(const TransferWindowError& failure)
{
    if (failure.window == nullptr || failure.window->hostname[0] == '\0') return std::nullopt;
    const TransferWindow& tw = *failure.window;
    if (failure.error == transport::kLookupFoundNothing) {
        return (boost::format(LocalizedString("The server \"%1%\" could not be found.",
                                              "Connection failure message for a server name that names no host; "
                                              "%1% = server name")) %
                tw.hostname)
            .str();
    }
    if (failure.error == ftp_errors::kPasswordRefused) {
        return (boost::format(LocalizedString("The server \"%1%\" refused the password for \"%2%\".",
                                              "Connection failure message for a refused password; %1% = server "
                                              "name, %2% = user name")) %
                tw.hostname % tw.username)
            .str();
    }
    if (failure.error == SFTP_NO_SSH_ANSWER_ERR) {
        return (boost::format(LocalizedString("The server \"%1%\" does not answer as an SSH server on port %2%.",
                                              "Connection failure message for an SFTP port where no SSH server "
                                              "answers; %1% = server name, %2% = port")) %
                tw.hostname % tw.port_number)
            .str();
    }
    return std::nullopt;
}

// A reply as it is quoted: without the line end it came with (ssh ends its
// lines with CR LF), its lines apart by a line feed alone.
std::string QuotedReply(const std::string& reply)
{
    std::string text;
    text.reserve(reply.size());
    for (size_t at = 0; at < reply.size(); ++at)
        if (!(reply[at] == '\r' && at + 1 < reply.size() && reply[at + 1] == '\n')) text += reply[at];
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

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
        if (std::optional<std::string> message = ConnectionFailureMessage(failure)) description.message = *message;
    }
    if (const std::string reply = QuotedReply(failure.message); !reply.empty()) {
        description.explanation =
            description.explanation
                ? (boost::format(LocalizedString("%1%\nServer responded: \"%2%\"",
                                                 "Server error explanation; %1% = explanation, %2% = server reply")) %
                   *description.explanation % reply)
                      .str()
                : reply;
    }
    tprintf("%s (%s)\n", description.message.c_str(), description.explanation.value_or("").c_str());
    return description;
}
