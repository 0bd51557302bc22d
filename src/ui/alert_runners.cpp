#include "ui/alert_runners.h"

#include "core/localized_string.h"
#include "platform/system_log.h"
#include "ui/guarded_connect.h"
#include "ui/window_ref.h"
#include "ui/window_services.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QString Text(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

QString LocalizedButtonTitle(const char* key)
{
    return Text(LocalizedStringForKey(key));
}

// A message box with its texts and buttons, in the order the platform adds
// them: the first button is the default one.
struct Alert {
    QMessageBox* box;
    QAbstractButton* first;
    QAbstractButton* second;
};

Alert MakeAlert(QMessageBox::Icon style, const std::string& message, const std::optional<std::string>& explanation,
                const std::optional<std::string>& helpAnchor, const QString& firstTitle,
                const std::optional<QString>& secondTitle, QWidget* parent)
{
    auto* box = new QMessageBox(parent);
    box->setIcon(style);
    box->setWindowTitle(QGuiApplication::applicationDisplayName());
    box->setText(Text(message));
    if (explanation) box->setInformativeText(Text(*explanation));
    // Kept for the help viewer; no help button is shown.
    if (helpAnchor) box->setProperty(kAlertHelpAnchorProperty, Text(*helpAnchor));
    QPushButton* first = box->addButton(firstTitle, QMessageBox::AcceptRole);
    QPushButton* second = nullptr;
    if (secondTitle) {
        second = box->addButton(*secondTitle, QMessageBox::RejectRole);
        box->setEscapeButton(second);
    }
    box->setDefaultButton(first);
    return {box, first, second};
}

// What a person was told stays in the log after the alert is gone.
void LogAlert(const QMessageBox& box)
{
    std::string entry = "Alert: " + box.text().toStdString();
    if (!box.informativeText().isEmpty()) entry += "\n" + box.informativeText().toStdString();
    platform::SystemLog(platform::kLogSubsystem, "alerts", platform::LogLevel::Default, entry);
}

// LUDRA_UNATTENDED=1, for runs that nobody watches (scripted checks of the
// whole program): a modal alert is written to standard error and answered
// with its default button instead of waiting for a person.
bool Unattended()
{
    const char* value = std::getenv("LUDRA_UNATTENDED");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

// Runs the alert application-modal; true when its first button ended it.
bool RunModal(const Alert& alert)
{
    LogAlert(*alert.box);
    if (Unattended()) {
        std::fprintf(stderr, "Alert: %s\n%s\n", alert.box->text().toLocal8Bit().constData(),
                     alert.box->informativeText().toLocal8Bit().constData());
        std::fflush(stderr);
        delete alert.box;
        return true;
    }
    alert.box->setWindowModality(Qt::ApplicationModal);
    alert.box->exec();
    const bool first = alert.box->clickedButton() == alert.first;
    delete alert.box;
    return first;
}

// Shows the alert as a sheet on the parent; the completion gets the response
// code on a later turn of the event loop.
void BeginSheet(const Alert& alert, std::function<void(int)> completion)
{
    alert.box->setWindowModality(alert.box->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    alert.box->setAttribute(Qt::WA_DeleteOnClose, true);
    GuardedConnect(alert.box, &QMessageBox::finished, alert.box,
                   [box = alert.box, first = alert.first, completion = std::move(completion)](int) {
                       const int response =
                           box->clickedButton() == first ? kAlertFirstButtonReturn : kAlertSecondButtonReturn;
                       if (!completion) return;
                       QTimer::singleShot(0, Guarded([completion, response] { completion(response); }));
                   });
    alert.box->open();
}

}  // namespace

void QtAlerts::RunAlert(const std::string& message, const std::optional<std::string>& explanation,
                        const std::optional<std::string>& helpAnchor)
{
    RunModal(MakeAlert(QMessageBox::Information, message, explanation, helpAnchor, LocalizedButtonTitle("OK"),
                       std::nullopt, nullptr));
}

void QtAlerts::RunErrorAlert(const std::string& message, const std::optional<std::string>& explanation,
                             const std::optional<std::string>& helpAnchor)
{
    RunModal(MakeAlert(QMessageBox::Critical, message, explanation, helpAnchor, LocalizedButtonTitle("OK"),
                       std::nullopt, nullptr));
}

bool QtAlerts::RunOKCancelAlert(const std::string& message, const std::optional<std::string>& explanation,
                                const std::string& firstButton, const std::optional<std::string>& secondButton,
                                const std::optional<std::string>& helpAnchor)
{
    const QString second = secondButton ? Text(*secondButton) : LocalizedButtonTitle("Cancel");
    return RunModal(
        MakeAlert(QMessageBox::Warning, message, explanation, helpAnchor, Text(firstButton), second, nullptr));
}

bool ConfirmAlert(const std::string& message)
{
    return RunModal(MakeAlert(QMessageBox::Warning, message, std::nullopt, std::nullopt, LocalizedButtonTitle("OK"),
                              LocalizedButtonTitle("Cancel"), nullptr));
}

bool ConfirmAlert(const Utilities::CFStringRef& message)
{
    return ConfirmAlert(message ? message->utf8() : std::string());
}

void ShowBusyCloseAlert(QWidget* parent, const std::string& message, const std::optional<std::string>& explanation,
                        const std::string& firstButton, const std::optional<std::string>& secondButton,
                        const std::optional<std::string>& helpAnchor, std::function<void(int)> completion)
{
    const QString second = secondButton ? Text(*secondButton) : LocalizedButtonTitle("Cancel");
    BeginSheet(MakeAlert(QMessageBox::Warning, message, explanation, helpAnchor, Text(firstButton), second, parent),
               std::move(completion));
}

bool WindowCanShowSheet(QWidget* window)
{
    if (window == nullptr) return false;
    const auto dialogs = window->findChildren<QDialog*>(Qt::FindDirectChildrenOnly);
    for (const QDialog* dialog : dialogs) {
        if (dialog->isVisible() && dialog->windowModality() == Qt::WindowModal) return false;  // a sheet is attached
    }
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
    std::function<void(int)> done;
    if (completion) done = [completion = std::move(completion)](int) { completion(); };
    BeginSheet(MakeAlert(QMessageBox::Critical, message, explanation, helpAnchor, LocalizedButtonTitle("OK"),
                         std::nullopt, FromWindowRef(window)),
               std::move(done));
}
