// The program-wide object through which any code shows a confirmation or an
// error as a sheet on a window, and through which windows open the pages of
// the help book. Both sheets return at once; the handler that belongs to the
// button that ended the sheet runs on a later turn of the event loop, after
// the sheet has closed, exactly once, inside a catch-all that logs what
// escapes. An empty handler is not called.
//
// The core's ErrorAlertSheet (core/services_alerts.h) and the transfer
// window's confirmation sheets come here.
//
// Use: LudraController::ConfirmAlertSheet(window, ...) from UTF-8 texts;
// LudraController::sharedController().displayHelpAnchor("FAQ:PasswordFAQ").
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>

class QMessageBox;
class QWidget;

// The property that marks the alerts of errorAlertForWindow (true), so that
// a window can tell an error alert among its sheets.
inline constexpr const char* kErrorAlertProperty = "ludraErrorAlert";

class LudraController {
public:
    using Handler = std::function<void()>;

    // The one instance, made on first use.
    static LudraController& sharedController();

    // Opens the anchor "Book:Anchor" of the help book (help_book.h) in the
    // desktop's browser through the help URL opener.
    void displayHelpAnchor(const QString& anchor);

    // A warning-style sheet with the OK button (first, the default) and the
    // cancel button: the given title or the localized "Cancel". The first
    // button runs okHandler, the second cancelHandler. A window of null
    // shows the alert application-modal, still without waiting for it.
    // Returns the alert, which deletes itself when it has closed.
    QMessageBox* confirmAlertForWindow(QWidget* window, const QString& message,
                                       const std::optional<QString>& explanation, const QString& okButtonTitle,
                                       const std::optional<QString>& cancelButtonTitle,
                                       const std::optional<QString>& helpAnchor, Handler okHandler,
                                       Handler cancelHandler);

    // An informational sheet with one button, the localized "OK", which
    // runs okHandler.
    QMessageBox* errorAlertForWindow(QWidget* window, const QString& message,
                                     const std::optional<QString>& explanation,
                                     const std::optional<QString>& helpAnchor, Handler okHandler);

    // The same from UTF-8 texts (an absent optional sets nothing).
    static QMessageBox* ConfirmAlertSheet(QWidget* window, const std::string& message,
                                          const std::optional<std::string>& explanation,
                                          const std::string& okButtonTitle,
                                          const std::optional<std::string>& cancelButtonTitle,
                                          const std::optional<std::string>& helpAnchor, Handler okHandler,
                                          Handler cancelHandler);
    static QMessageBox* ErrorAlertSheet(QWidget* window, const std::string& message,
                                        const std::optional<std::string>& explanation,
                                        const std::optional<std::string>& helpAnchor, Handler okHandler);

private:
    LudraController() = default;
};
