/*
 * Shows confirmations and errors as sheets and opens help pages, through one shared controller.
 * The static functions take UTF-8 texts, convert them and pass them to the member functions, which
 * build the alert box, start the sheet with a response callback and return the box. The callback
 * owns the handlers and picks one by the button's response. Opening help reports its failures
 * itself instead of throwing them at the caller.
 */
#include "ui/ludra_controller.h"

#include "core/error_alerts.h"
#include "core/localized_string.h"
#include "core/user_action.h"
#include "platform/system_log.h"
#include "ui/alert_box.h"
#include "ui/help_book.h"

#include <QMessageBox>
#include <QWidget>

using ui_alerts::BeginSheet;
using ui_alerts::kFirstButtonReturn;
using ui_alerts::LocalizedButtonTitle;
using ui_alerts::MakeAlertBox;
using ui_alerts::Text;

LudraController& LudraController::sharedController()
{
    // A function-local static is made once, safely against concurrent first
    // calls, and never depends on the order of other program-wide objects.
    static LudraController controller;
    return controller;
}

void LudraController::displayHelpAnchor(const QString& anchor)
{
    const QUrl url = HelpAnchorURL(anchor);
    // An anchor that yields no URL is only logged; the user sees no alert for it.
    if (url.isEmpty()) {
        platform::SystemLog(platform::kLogSubsystem, "help", platform::LogLevel::Error,
                            "No help book for the anchor " + anchor.toStdString());
        return;
    }
    // The alert of a failure begins with what was being done.
    const ScopedUserAction action(LocalizedString("The help page could not be shown", "Help failure description"));
    // The action is declared outside the try block on purpose: inside it, unwinding would destroy
    // the action before the handler reports the exception.
    try {
        OpenHelpURL(url);
    } catch (...) {
        // Has to be called within the catch block, while the exception is still the current one.
        ReportCurrentException();
    }
}

QMessageBox* LudraController::confirmAlertForWindow(QWidget* window, const QString& message,
                                                    const std::optional<QString>& explanation,
                                                    const QString& okButtonTitle,
                                                    const std::optional<QString>& cancelButtonTitle,
                                                    const std::optional<QString>& helpAnchor, Handler okHandler,
                                                    Handler cancelHandler)
{
    // Only an absent title gets the default; a title that is present but empty is passed on as it
    // is.
    const QString cancelTitle = cancelButtonTitle ? *cancelButtonTitle : LocalizedButtonTitle("Cancel");
    const ui_alerts::AlertBox alert =
        MakeAlertBox(QMessageBox::Warning, message, explanation, helpAnchor, okButtonTitle, cancelTitle, window);
    // The handlers are the sheet's own copies: the caller's may go at once.
    BeginSheet(alert, [ok = std::move(okHandler), cancel = std::move(cancelHandler)](int response) {
        // Every response other than the first button counts as cancelling, so okHandler runs only
        // on an explicit choice.
        const Handler& chosen = response == kFirstButtonReturn ? ok : cancel;
        // Calling an empty std::function would throw, so a caller may pass an empty handler for a
        // button that needs no action.
        if (chosen) chosen();
    });
    // The box is returned before the user has answered, so the result reaches the caller only
    // through the handlers.
    return alert.box;
}

QMessageBox* LudraController::errorAlertForWindow(QWidget* window, const QString& message,
                                                  const std::optional<QString>& explanation,
                                                  const std::optional<QString>& helpAnchor, Handler okHandler)
{
    const ui_alerts::AlertBox alert = MakeAlertBox(QMessageBox::Information, message, explanation, helpAnchor,
                                                   LocalizedButtonTitle("OK"), std::nullopt, window);
    // Set before the sheet begins, so that code looking through a window's sheets finds the mark
    // as soon as this one is open.
    alert.box->setProperty(kErrorAlertProperty, true);
    BeginSheet(alert, [ok = std::move(okHandler)](int response) {
        // There is no cancel handler here: a response other than the first button ends the alert
        // without calling anything.
        if (response == kFirstButtonReturn && ok) ok();
    });
    return alert.box;
}

QMessageBox* LudraController::ConfirmAlertSheet(QWidget* window, const std::string& message,
                                                const std::optional<std::string>& explanation,
                                                const std::string& okButtonTitle,
                                                const std::optional<std::string>& cancelButtonTitle,
                                                const std::optional<std::string>& helpAnchor, Handler okHandler,
                                                Handler cancelHandler)
{
    // The handlers are taken by value and moved along, so whatever they captured is not copied
    // again on the way to the sheet.
    return sharedController().confirmAlertForWindow(window, Text(message), Text(explanation), Text(okButtonTitle),
                                                    Text(cancelButtonTitle), Text(helpAnchor), std::move(okHandler),
                                                    std::move(cancelHandler));
}

QMessageBox* LudraController::ErrorAlertSheet(QWidget* window, const std::string& message,
                                              const std::optional<std::string>& explanation,
                                              const std::optional<std::string>& helpAnchor, Handler okHandler)
{
    // Uses the same path as the member function, so alerts started from UTF-8 texts carry the
    // error mark too.
    return sharedController().errorAlertForWindow(window, Text(message), Text(explanation), Text(helpAnchor),
                                                  std::move(okHandler));
}
