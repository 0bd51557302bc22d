#include "core/error.h"

#include "core/localized_string.h"

#include <boost/format.hpp>

namespace {

constexpr const char* kErrorMessagesTable = "ErrorMessages";

struct ErrorTexts {
    std::string message;
    std::string explanation;
    std::optional<std::string> help;
};

ErrorTexts NumericErrorTexts(const std::string& domainName, int32_t code)
{
    const std::string baseKey = (boost::format("%1% error #%2%") % domainName % code).str();
    auto message = TryLocalizedStringFromTable(kErrorMessagesTable, baseKey + " message");
    auto explanation = TryLocalizedStringFromTable(kErrorMessagesTable, baseKey + " explanation");
    auto help = TryLocalizedStringFromTable(kErrorMessagesTable, baseKey + " help");

    ErrorTexts texts;
    texts.message = message ? *message
                            : LocalizedString("an error has occurred",
                                              "Error window: explanation for unknown errors (example: The document "
                                              "XYZZY could not be saved because an error has occurred)");
    texts.explanation =
        explanation ? *explanation
                    : (boost::format(LocalizedString(
                           "%1% error %2%.", "Error window: default explanation for unknown numeric messages; %1% = "
                                             "subsystem; %2% = error number (example: Mac OS error #-34)")) %
                       domainName % code)
                          .str();
    texts.help = help;
    return texts;
}

Error ErrorFromTexts(ErrorTexts texts)
{
    return Error(std::move(texts.message), std::move(texts.explanation), std::move(texts.help));
}

}  // namespace

Error::Error(std::string message, std::string explanation, std::optional<std::string> help)
    : mMessage(std::move(message)),
      mExplanation(std::move(explanation)),
      mWhatText(mMessage + " (" + mExplanation + ")"),
      mHelp(std::move(help))
{
}

const char* Error::what() const noexcept
{
    return mWhatText.c_str();
}

NumericError::NumericError(std::string domainName, int32_t code)
    : Error(ErrorFromTexts(NumericErrorTexts(domainName, code))),
      mDomainName(std::move(domainName)),
      mCode(code)
{
}

OSError::OSError(int32_t code)
    : NumericError(std::string(kDomainNameMacOS), code)
{
}

POSIXError::POSIXError(int32_t code)
    : NumericError(std::string(kDomainNamePOSIX), code)
{
}

NumericError NumericErrorFromDomainError(DomainError error)
{
    return NumericError(ErrorDomainName(error.GetDomain()), error.GetCode());
}
