// The message box every alert and alert sheet of the program is made of, and
// the two ways it runs: application-modal, blocking the caller, or as a sheet
// whose answer arrives on a later turn of the event loop. Continuations never
// run inside Qt's signal handler: they are posted, run once, and anything
// they throw is logged there.
#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class QAbstractButton;
class QWidget;

namespace ui_alerts {

// The response codes of a finished alert: the first button, then the second.
inline constexpr int kFirstButtonReturn = 1000;
inline constexpr int kSecondButtonReturn = 1001;
inline constexpr int kThirdButtonReturn = 1002;

// The help anchor an alert was given ("" for none), kept on the message box
// under this property name; alerts show no help button.
inline constexpr const char* kHelpAnchorProperty = "ludraHelpAnchor";

struct AlertBox {
    QMessageBox* box;
    QAbstractButton* first;
    QAbstractButton* second;  // null for a one-button alert
    QAbstractButton* third = nullptr;  // AddThirdButton's
};

QString Text(const std::string& utf8);
std::optional<QString> Text(const std::optional<std::string>& utf8);
// The main bundle's localized text for "OK" or "Cancel".
QString LocalizedButtonTitle(const char* key);

// A message box on the parent (none: a window of its own) with its texts and
// buttons in the order given: the first button is the default one, the
// second (when given) the one Escape presses. Accessible names come from the
// titles.
AlertBox MakeAlertBox(QMessageBox::Icon style, const QString& message, const std::optional<QString>& explanation,
                      const std::optional<QString>& helpAnchor, const QString& firstTitle,
                      const std::optional<QString>& secondTitle, QWidget* parent);

// A third button after the two, answering kThirdButtonReturn in a sheet.
void AddThirdButton(AlertBox& alert, const QString& title);

// Runs the alert application-modal and deletes it; true when its first
// button ended it. With LUDRA_UNATTENDED=1 the alert is written to standard
// error and answered with its first button instead.
bool RunModal(const AlertBox& alert);

// Shows the alert window-modal on its parent (application-modal without
// one) and returns at once. When it has closed, the completion receives the
// response code (that of the button that ended it, the second's for
// Escape) on a later turn of the event loop, exactly once; the alert
// then deletes itself.
void BeginSheet(const AlertBox& alert, std::function<void(int response)> completion);

// Runs the callable, logging what escapes it; for continuations.
void RunLogged(const std::function<void()>& callable) noexcept;

}  // namespace ui_alerts
