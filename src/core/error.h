// The system's exceptions. Error carries what failed (a fragment that reads
// well after "because"), why, and a help anchor; NumericError and its Mac OS
// and POSIX forms take those texts from the "ErrorMessages" table under the
// keys "<domain> error #<code> message", "... explanation" and "... help".
#pragma once

#include "core/domain_error.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

class Error : public std::exception {
public:
    Error(std::string message, std::string explanation, std::optional<std::string> help = std::nullopt);

    const std::string& GetMessage() const { return mMessage; }
    const std::string& GetExplanation() const { return mExplanation; }
    const std::optional<std::string>& GetHelp() const { return mHelp; }

    // "<message> (<explanation>)", or the message alone without an explanation.
    const char* what() const noexcept override;

private:
    std::string mMessage;
    std::string mExplanation;
    std::string mWhatText;
    std::optional<std::string> mHelp;
};

class NumericError : public Error {
public:
    // Texts from the "ErrorMessages" table, with defaults for missing entries.
    NumericError(std::string domainName, int32_t code);

protected:
    // With texts of the caller's.
    NumericError(std::string domainName, int32_t code, Error texts);

public:
    const std::string& GetDomainName() const { return mDomainName; }
    int32_t GetCode() const { return mCode; }

private:
    std::string mDomainName;
    int32_t mCode;
};

// A Mac OS result code (domain name "Mac OS").
class OSError : public NumericError {
public:
    explicit OSError(int32_t code);
    // A failure the system reported on a file or folder: the code callers
    // compare, with texts that say which item and the system's reason in
    // words. The message is the errno value's ("POSIX error #<n> message");
    // the explanation names the item and the reason, then the errno value's
    // own explanation.
    OSError(int32_t code, int systemError, const std::string& item);
    // The code callers compare, with the caller's own texts: a message from
    // the table (another error's, as it reads best) and an explanation
    // that names what failed and why.
    OSError(int32_t code, std::string message, std::string explanation);
};

// An errno value (domain name "POSIX").
class POSIXError : public NumericError {
public:
    explicit POSIXError(int32_t code);
};

// The NumericError named after the error's domain, with its code.
NumericError NumericErrorFromDomainError(DomainError error);

// The failure of a transfer-window command, carried to the window's error
// handler so that it is shown on that window.
struct TransferWindow;
struct TransferWindowError {
    DomainError error;
    std::string message;  // the server's reply or the composed error text; may be empty
    bool offerNewConnection = false;
    TransferWindow* window = nullptr;
};
