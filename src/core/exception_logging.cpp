/*
 * Turns the exception being handled into alert texts, a trace report or a result code. The
 * describing and mapping functions rethrow it inside their own try block and choose by type, so
 * they need a current exception and depend on the order of their catch clauses. Both mapping
 * functions log first, and LogCurrentException takes its texts from DescribeCurrentException.
 */
#include "core/exception_logging.h"

#include "core/backtrace_log.h"
#include "core/error.h"
#include "core/localized_string.h"
#include "core/log_object.h"
#include "core/logging.h"
#include "core/throw_with_backtrace.h"
#include "core/user_action.h"
#include "platform/system_log.h"

#include <boost/format.hpp>

#include <new>
#include <stdexcept>

namespace {

constexpr const char* kErrorMessagesTable = "ErrorMessages";

// The reason must be a fragment without a final period: "the disk is full" becomes "<action>
// because the disk is full."
std::string BecauseMessage(const std::string& reason)
{
    return (boost::format(LocalizedString("%1% because %2%.",
                                          "Error window: error message formatting; %1% = error; %2% = explanation "
                                          "(example: The document XYZZY could not be saved because the disk is full")) %
            CurrentUserActionDescription() % reason)
        .str();
}

ErrorDescription DescribeError(const Error& error)
{
    std::optional<std::string> explanation;
    // An empty explanation becomes nullopt, so an alert gets no blank second text.
    if (!error.GetExplanation().empty()) explanation = error.GetExplanation();
    return {BecauseMessage(error.GetMessage()), std::move(explanation), error.GetHelp()};
}

// A standard exception's texts are looked up under its what() text.
ErrorDescription DescribeStandardException(const std::exception& exception)
{
    const std::string baseKey = exception.what();
    auto message = TryLocalizedStringFromTable(kErrorMessagesTable, baseKey + " message");
    auto explanation = TryLocalizedStringFromTable(kErrorMessagesTable, baseKey + " explanation");
    auto help = TryLocalizedStringFromTable(kErrorMessagesTable, baseKey + " help");
    const std::string reason =
        message ? *message
                : LocalizedString("an error has occurred",
                                  "Error window: explanation for unknown errors (example: The document XYZZY could not "
                                  "be saved because an error has occurred");
    // Without a table entry the raw what() text serves as the explanation, so the detail still
    // reaches the user and the log.
    return {BecauseMessage(reason), explanation ? *explanation : baseKey, help};
}

}  // namespace

ErrorDescription DescribeCurrentException() noexcept
{
    try {
        try {
            RethrowWithBacktrace();
        } catch (const DomainError& error) {
            return DescribeError(NumericErrorFromDomainError(error));
        } catch (const Error& error) {
            // Has to precede std::exception, its base class, or an Error would lose its own texts
            // to a lookup by what().
            return DescribeError(error);
        } catch (const std::exception& exception) {
            return DescribeStandardException(exception);
        } catch (...) {
            return {LocalizedString("An unknown error has occurred.", "Error window: unknown error text"), {}, {}};
        }
    } catch (...) {
        // Reached when describing itself fails, for example in LocalizedString, hence the plain
        // literal.
        return {"An unknown error has occurred.", {}, {}};
    }
}

void LogCurrentException() noexcept
{
    try {
        // DescribeErrorValue in the error alerts relies on this check to keep its artificial throw
        // out of the reports.
        if (IsExceptionLoggingSuppressed()) return;
        const ErrorDescription description = DescribeCurrentException();
        Utilities::Logging::shared().backtraceLog().flush(description.message, description.explanation, false);
    } catch (...) {
        // Each fallback needs less than the one before: the trace report, then the ordinary log,
        // then the system log.
        try {
            Utilities::Log::shared().log(Utilities::LogFlag::Error, "LogCurrentException failed", false);
        } catch (...) {
            platform::SystemLog(platform::kLogSubsystem, "exceptions", platform::LogLevel::Error,
                                "LogCurrentException failed");
        }
    }
}

int32_t OSStatusFromCurrentException() noexcept
{
    LogCurrentException();
    try {
        RethrowWithBacktrace();
    } catch (const std::bad_alloc&) {
        return -108;
    } catch (const std::runtime_error&) {
        return -50;
    } catch (const std::logic_error&) {
        // A std::length_error, as thrown by a full InternedStringTable, is a logic_error and gives
        // 32767.
        return 32767;
    } catch (const NumericError& error) {
        // Only the number survives here; DomainErrorFromCurrentException keeps the domain as well.
        return error.GetCode();
    } catch (...) {
        return -50;
    }
}

DomainError DomainErrorFromCurrentException() noexcept
{
    LogCurrentException();
    try {
        RethrowWithBacktrace();
    } catch (const DomainError& error) {
        return error;
    } catch (const std::bad_alloc&) {
        return {kErrorDomainMacOS, -108};
    } catch (const std::runtime_error&) {
        return {kErrorDomainMacOS, -50};
    } catch (const std::logic_error&) {
        return {kErrorDomainMacOS, 32767};
    } catch (const POSIXError& error) {
        // Must stand before NumericError, its base class, or it would never be reached.
        return {kErrorDomainPOSIX, error.GetCode()};
    } catch (const NumericError& error) {
        // An OSError arrives here too and gets its domain back from its name, "Mac OS".
        return DomainError::FromDomainName(error.GetDomainName(), error.GetCode());
    } catch (...) {
        return {kErrorDomainMacOS, -50};
    }
}
