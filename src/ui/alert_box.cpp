/*
 * Builds message boxes and runs them in one of two ways, modal or as a sheet. MakeAlertBox creates
 * the box and its buttons, AddThirdButton may extend it, and then exactly one of RunModal and
 * BeginSheet takes it over, logs its texts and sees to its deletion. An AlertBox holds plain
 * pointers, so it must not be used after RunModal returns or the sheet has closed.
 */
#include "ui/alert_box.h"

#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "platform/system_log.h"
#include "ui/guarded_connect.h"
#include "ui/window_placement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace ui_alerts {

namespace {

// What a person was told stays in the log after the alert is gone.
void LogAlert(const QMessageBox& box)
{
    std::string entry = "Alert: " + box.text().toStdString();
    if (!box.informativeText().isEmpty()) entry += "\n" + box.informativeText().toStdString();
    platform::SystemLog(platform::kLogSubsystem, "alerts", platform::LogLevel::Default, entry);
}

// LUDRA_UNATTENDED=1, for runs that nobody watches (scripted checks of the
// whole program).
bool Unattended()
{
    // Only the exact value "1" counts; "true", an empty value or an unset variable leaves alerts
    // waiting for a person.
    const char* value = std::getenv("LUDRA_UNATTENDED");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace

QString Text(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// No text stays no text, while an empty string comes back as a present but empty QString.
std::optional<QString> Text(const std::optional<std::string>& utf8)
{
    if (!utf8) return std::nullopt;
    return Text(*utf8);
}

QString LocalizedButtonTitle(const char* key)
{
    return Text(LocalizedStringForKey(key));
}

AlertBox MakeAlertBox(QMessageBox::Icon style, const QString& message, const std::optional<QString>& explanation,
                      const std::optional<QString>& helpAnchor, const QString& firstTitle,
                      const std::optional<QString>& secondTitle, QWidget* parent)
{
    auto* box = new QMessageBox(parent);
    box->setObjectName("alert");
    box->setIcon(style);
    box->setWindowTitle(QGuiApplication::applicationDisplayName());
    box->setText(message);
    box->setAccessibleName(message);
    if (explanation) box->setInformativeText(*explanation);
    if (helpAnchor) box->setProperty(kHelpAnchorProperty, *helpAnchor);
    QPushButton* first = box->addButton(firstTitle, QMessageBox::AcceptRole);
    first->setObjectName("firstButton");
    first->setAccessibleName(firstTitle);
    QPushButton* second = nullptr;
    // Escape needs a button to press: the second if there is one, else the only one. Escape on a
    // one-button alert therefore counts as its first button, giving true from RunModal and 1000
    // from a sheet.
    if (secondTitle) {
        second = box->addButton(*secondTitle, QMessageBox::RejectRole);
        second->setObjectName("secondButton");
        second->setAccessibleName(*secondTitle);
        box->setEscapeButton(second);
    } else {
        box->setEscapeButton(first);
    }
    box->setDefaultButton(first);
    return {box, first, second};
}

// Takes the alert by reference because it fills in its third pointer. Call it before BeginSheet,
// which copies the pointers when it starts; RunModal answers false for this button.
void AddThirdButton(AlertBox& alert, const QString& title)
{
    QPushButton* third = alert.box->addButton(title, QMessageBox::ApplyRole);
    third->setObjectName("thirdButton");
    third->setAccessibleName(title);
    alert.third = third;
}

bool RunModal(const AlertBox& alert)
{
    LogAlert(*alert.box);
    // The unattended answer is always the first button, so a confirmation counts as accepted. The
    // log entry has been written by then, as for a watched alert.
    if (Unattended()) {
        std::fprintf(stderr, "Alert: %s\n%s\n", alert.box->text().toLocal8Bit().constData(),
                     alert.box->informativeText().toLocal8Bit().constData());
        std::fflush(stderr);
        delete alert.box;
        return true;
    }
    alert.box->setWindowModality(Qt::ApplicationModal);
    // An alert of the whole program stands over the window the user works
    // in, centred as a sheet of it would be.
    if (alert.box->parentWidget() == nullptr) KeepCentredOver(alert.box, QApplication::activeWindow());
    alert.box->exec();
    // The clicked button has to be read before the box is deleted, since the box owns its buttons.
    const bool first = alert.box->clickedButton() == alert.first;
    delete alert.box;
    return first;
}

void BeginSheet(const AlertBox& alert, std::function<void(int)> completion)
{
    LogAlert(*alert.box);
    alert.box->setWindowModality(alert.box->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    alert.box->setAttribute(Qt::WA_DeleteOnClose, true);
    // finished can come more than once (done() called again by a caller);
    // only the first answer counts.
    auto answered = std::make_shared<bool>(false);
    // The shared flag belongs to this one sheet, and every call of the handler sees the same flag.
    GuardedConnect(alert.box, &QMessageBox::finished, alert.box,
                   [box = alert.box, first = QPointer<QAbstractButton>(alert.first),
                    third = QPointer<QAbstractButton>(alert.third), answered, completion = std::move(completion)](int) {
                       if (*answered) return;
                       *answered = true;
                       // The null tests matter when the box was closed without a click:
                       // clickedButton() is then null and would equal a missing third button,
                       // giving 1002. With them, that case falls through to 1001.
                       const bool byFirst = first != nullptr && box->clickedButton() == first;
                       const bool byThird = third != nullptr && box->clickedButton() == third;
                       const int response = byFirst ? kFirstButtonReturn
                                            : byThird ? kThirdButtonReturn
                                                      : kSecondButtonReturn;
                       if (!completion) return;
                       // The response was worked out above because the box may be gone when the
                       // timer fires. The timer has no context object, so the completion runs even
                       // if the parent window has been destroyed meanwhile; it must not assume
                       // that the window still exists.
                       QTimer::singleShot(0, [completion, response] { RunLogged([&] { completion(response); }); });
                   });
    KeepCentredOnParent(alert.box);
    alert.box->open();
}

void RunLogged(const std::function<void()>& callable) noexcept
{
    try {
        callable();
    } catch (...) {
        LogCurrentException();
    }
}

}  // namespace ui_alerts
