/*
 * Builds the texts of the error classes when an error is constructed. The numeric classes turn a
 * domain name and code into keys of the message table, fall back to generic wording where entries
 * are absent, and hand the result to Error, which joins it for what(). Constructors that receive
 * finished texts skip the lookup.
 */
#include "core/error.h"

#include "core/localized_string.h"

#include <boost/format.hpp>

#include <cstring>

namespace {

constexpr const char* kErrorMessagesTable = "ErrorMessages";

struct ErrorTexts {
    std::string message;
    std::string explanation;
    std::optional<std::string> help;
};

// The domain of result codes that the system's own code returns is shown as
// Ludra's; its keys in the table keep their stored name.
std::string ShownDomainName(const std::string& domainName)
{
    return domainName == kDomainNameMacOS ? std::string("Ludra") : domainName;
}

// The three entries are looked up independently, so a code may have some and lack others. With a
// message but no explanation, the explanation stays empty; with neither, it gives the domain and
// number.
ErrorTexts NumericErrorTexts(const std::string& domainName, int32_t code)
{
    // Built from the stored domain name, not the shown one: POSIX code 20 looks up "POSIX error
    // #20 message".
    const std::string baseKey = (boost::format("%1% error #%2%") % domainName % code).str();
    auto message = TryLocalizedStringFromTable(kErrorMessagesTable, baseKey + " message");
    auto explanation = TryLocalizedStringFromTable(kErrorMessagesTable, baseKey + " explanation");
    auto help = TryLocalizedStringFromTable(kErrorMessagesTable, baseKey + " help");

    ErrorTexts texts;
    texts.message = message ? *message
                            : LocalizedString("an error has occurred",
                                              "Error window: explanation for unknown errors (example: The document "
                                              "XYZZY could not be saved because an error has occurred)");
    // A message of the table already says what happened: a bare number
    // after it adds nothing. The number stands in only for a code without
    // words, under the name users know the domain by.
    if (explanation) {
        texts.explanation = *explanation;
    } else if (!message) {
        // A translation must keep both placeholders, since boost::format throws when given more
        // arguments than the text uses.
        texts.explanation =
            (boost::format(LocalizedString("%1% error %2%.",
                                           "Error window: default explanation for unknown numeric messages; %1% = "
                                           "subsystem; %2% = error number (example: Ludra error -34)")) %
             ShownDomainName(domainName) % code)
                .str();
    }
    texts.help = help;
    return texts;
}

// "“/home/ann/.config/ludra”: Not a directory." and the errno value's own
// explanation, when the table has one.
ErrorTexts ItemErrorTexts(int systemError, const std::string& item)
{
    ErrorTexts texts = NumericErrorTexts(std::string(kDomainNamePOSIX), systemError);
    const std::string reason =
        (boost::format(LocalizedString("\u201c%1%\u201d: %2%.",
                                       "Error window: the item a system call failed on and the system's reason; %1% "
                                       "= path, %2% = reason (example: “/home/ann/.config/ludra”: Not a "
                                       "directory.)")) %
         item % std::strerror(systemError))
            .str();
    // Looked up again because texts.explanation may hold the generic "POSIX error 20." line, which
    // would add nothing after the reason.
    const auto own = TryLocalizedStringFromTable(kErrorMessagesTable,
                                                 (boost::format("%1% error #%2% explanation") % kDomainNamePOSIX %
                                                  systemError)
                                                     .str());
    texts.explanation = own ? reason + " " + *own : reason;
    return texts;
}

Error ErrorFromTexts(ErrorTexts texts)
{
    return Error(std::move(texts.message), std::move(texts.explanation), std::move(texts.help));
}

}  // namespace

// Members are initialised in declaration order, so mMessage and mExplanation must be declared
// before mWhatText, which reads them and not the moved-from parameters. "A" and "B" give "A (B)";
// an empty explanation gives just "A".
Error::Error(std::string message, std::string explanation, std::optional<std::string> help)
    : mMessage(std::move(message)),
      mExplanation(std::move(explanation)),
      mWhatText(mExplanation.empty() ? mMessage : mMessage + " (" + mExplanation + ")"),
      mHelp(std::move(help))
{
}

const char* Error::what() const noexcept
{
    return mWhatText.c_str();
}

// The base is initialised before mDomainName, so the lookup reads domainName before it is moved
// from.
NumericError::NumericError(std::string domainName, int32_t code)
    : Error(ErrorFromTexts(NumericErrorTexts(domainName, code))),
      mDomainName(std::move(domainName)),
      mCode(code)
{
}

NumericError::NumericError(std::string domainName, int32_t code, Error texts)
    : Error(std::move(texts)),
      mDomainName(std::move(domainName)),
      mCode(code)
{
}

OSError::OSError(int32_t code)
    : NumericError(std::string(kDomainNameMacOS), code)
{
}

// The error keeps `code` in the Mac OS domain; systemError only selects the texts.
OSError::OSError(int32_t code, int systemError, const std::string& item)
    : NumericError(std::string(kDomainNameMacOS), code, ErrorFromTexts(ItemErrorTexts(systemError, item)))
{
}

OSError::OSError(int32_t code, std::string message, std::string explanation)
    : NumericError(std::string(kDomainNameMacOS), code, Error(std::move(message), std::move(explanation)))
{
}

POSIXError::POSIXError(int32_t code)
    : NumericError(std::string(kDomainNamePOSIX), code)
{
}

// The result is a plain NumericError even for domains 1 and 2, so a handler for OSError or
// POSIXError does not catch it. Code 0 yields an error object like any other code.
NumericError NumericErrorFromDomainError(DomainError error)
{
    return NumericError(ErrorDomainName(error.GetDomain()), error.GetCode());
}
