/*
 * Turns UTF-8 texts into alert boxes and passes them to RunModal or BeginSheet, choosing the icon,
 * the button titles and the parent. The modal alerts have no parent, so they block the whole
 * application and are centred over the active window. The test for whether a window can take a
 * sheet is here too, but the functions that show sheets don't call it themselves.
 */
#include "ui/alert_runners.h"

#include "ui/alert_box.h"
#include "ui/ludra_controller.h"
#include "ui/window_ref.h"
#include "ui/window_services.h"

#include <QDialog>
#include <QWidget>

using ui_alerts::BeginSheet;
using ui_alerts::LocalizedButtonTitle;
using ui_alerts::MakeAlertBox;
using ui_alerts::RunModal;
using ui_alerts::Text;

namespace {

// Only a missing title becomes "Cancel"; an empty string is a title that was given and stays
// empty.
QString SecondTitle(const std::optional<std::string>& secondButton)
{
    return secondButton ? Text(*secondButton) : LocalizedButtonTitle("Cancel");
}

}  // namespace

// The answer is dropped, since "OK" is the only button and Escape presses it too.
void QtAlerts::RunAlert(const std::string& message, const std::optional<std::string>& explanation,
                        const std::optional<std::string>& helpAnchor)
{
    RunModal(MakeAlertBox(QMessageBox::Information, Text(message), Text(explanation), Text(helpAnchor),
                          LocalizedButtonTitle("OK"), std::nullopt, nullptr));
}

void QtAlerts::RunErrorAlert(const std::string& message, const std::optional<std::string>& explanation,
                             const std::optional<std::string>& helpAnchor)
{
    RunModal(MakeAlertBox(QMessageBox::Critical, Text(message), Text(explanation), Text(helpAnchor),
                          LocalizedButtonTitle("OK"), std::nullopt, nullptr));
}

// False covers both the second button and Escape, which presses it.
bool QtAlerts::RunOKCancelAlert(const std::string& message, const std::optional<std::string>& explanation,
                                const std::string& firstButton, const std::optional<std::string>& secondButton,
                                const std::optional<std::string>& helpAnchor)
{
    return RunModal(MakeAlertBox(QMessageBox::Warning, Text(message), Text(explanation), Text(helpAnchor),
                                 Text(firstButton), SecondTitle(secondButton), nullptr));
}

bool ConfirmAlert(const std::string& message)
{
    return RunModal(MakeAlertBox(QMessageBox::Warning, Text(message), std::nullopt, std::nullopt,
                                 LocalizedButtonTitle("OK"), LocalizedButtonTitle("Cancel"), nullptr));
}

// A null message still asks the question, with an empty text, so the caller always gets an answer
// from the user.
bool ConfirmAlert(const Utilities::CFStringRef& message)
{
    return ConfirmAlert(message ? message->utf8() : std::string());
}

// The call returns while the sheet is still open. The completion later gets 1000 for the first
// button and 1001 for the second or Escape; with a null parent the box is application-modal
// instead.
void ShowBusyCloseAlert(QWidget* parent, const std::string& message, const std::optional<std::string>& explanation,
                        const std::string& firstButton, const std::optional<std::string>& secondButton,
                        const std::optional<std::string>& helpAnchor, std::function<void(int)> completion)
{
    BeginSheet(MakeAlertBox(QMessageBox::Warning, Text(message), Text(explanation), Text(helpAnchor),
                            Text(firstButton), SecondTitle(secondButton), parent),
               std::move(completion));
}

bool WindowCanShowSheet(QWidget* window)
{
    if (window == nullptr) return false;
    // Direct children are enough to find the sheets made here, because MakeAlertBox gives the box
    // the window itself as parent. A dialog that is hidden or not window-modal doesn't occupy the
    // window.
    const auto dialogs = window->findChildren<QDialog*>(Qt::FindDirectChildrenOnly);
    for (const QDialog* dialog : dialogs) {
        if (dialog->isVisible() && dialog->windowModality() == Qt::WindowModal) return false;  // a sheet is attached
    }
    // A window that is itself a sheet is refused, so sheets don't stack. A dialog without a parent
    // passes this test and can carry one.
    const auto* dialog = qobject_cast<const QDialog*>(window);
    const bool isSheet = dialog != nullptr && dialog->parentWidget() != nullptr &&
                         dialog->windowModality() == Qt::WindowModal;
    return !isSheet;
}

bool QtAlerts::WindowCanTakeSheet(WindowRef window)
{
    return WindowCanShowSheet(FromWindowRef(window));
}

void QtAlerts::ErrorAlertSheet(WindowRef window, const std::string& message,
                               const std::optional<std::string>& explanation,
                               const std::optional<std::string>& helpAnchor, std::function<void()> completion)
{
    LudraController::ErrorAlertSheet(FromWindowRef(window), message, explanation, helpAnchor, std::move(completion));
}
