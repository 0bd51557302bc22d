/*
 * Builds the dialogs of a transfer window from Qt widgets in code and opens them as window-modal
 * sheets or, in one case, as a window of its own. Small helpers make the named widgets, which
 * other functions here find again by object name. A sheet's result travels from a button through
 * QDialog::finished to a zero-delay timer, then to the caller's answer, and the dialog is deleted
 * last. The sheet open on a window is remembered in a dynamic property of that window, which is
 * cleared when the dialog finishes.
 */
#include "ui/transfer/sheets.h"

#include "core/error_alerts.h"
#include "core/localized_string.h"
#include "ui/transfer/certificate_text.h"
#include "ui/window_ref.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The property is written and read as QObject*. A window that never had a sheet, or whose sheet
// has finished, holds an invalid QVariant, which reads back as null.
constexpr const char* kOpenSheetProperty = "ludraOpenSheet";

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

QPushButton* AddButton(QDialogButtonBox* box, const QString& title, QDialogButtonBox::ButtonRole role,
                       const char* name)
{
    QPushButton* button = box->addButton(title, role);
    button->setObjectName(name);
    button->setAccessibleName(title);
    return button;
}

// The window becomes the dialog's parent and so destroys it if it goes first; a null window gives
// a top-level dialog without an owner. Nothing is shown here, the caller fills the dialog and
// opens it.
QDialog* MakeSheet(QWidget* window, const char* name, const QString& title)
{
    auto* dialog = new QDialog(window);
    dialog->setObjectName(name);
    dialog->setAccessibleName(title);
    dialog->setWindowTitle(title);
    return dialog;
}

QLabel* AddLabel(QVBoxLayout* layout, const QString& text, const char* name)
{
    // Made without a parent: adding it to the dialog's layout hands it to the dialog, which then
    // deletes it.
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setAccessibleName(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);
    return label;
}

// OK and Cancel; OK is the default button.
QDialogButtonBox* AddOKCancel(QDialog* dialog, QVBoxLayout* layout, const QString& okTitle,
                              const QString& cancelTitle)
{
    auto* box = new QDialogButtonBox;
    // ShowEnterLongNameWindow finds the box again by this name, and MakeEnterLongNameDialog finds
    // the OK button by "okButton", so the names must stay in step with those lookups.
    box->setObjectName("buttons");
    QPushButton* ok = AddButton(box, okTitle, QDialogButtonBox::AcceptRole, "okButton");
    ok->setDefault(true);
    // An empty title leaves the Cancel button out.
    if (!cancelTitle.isEmpty()) AddButton(box, cancelTitle, QDialogButtonBox::RejectRole, "cancelButton");
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(box);
    return box;
}

QString OKTitle() { return Text(LocalizedString("OK", "OK button title")); }
QString CancelTitle() { return Text(LocalizedString("Cancel", "Cancel button title")); }

}  // namespace

// One window remembers one dialog, the latest. If sheet A is tracked and then B, the end of A
// finds B in the property and leaves it there; only the end of B clears it. The QPointer covers a
// window that is destroyed before the dialog finishes. A null window tracks nothing.
void TrackOpenSheet(QWidget* window, QDialog* dialog)
{
    if (window == nullptr) return;
    QPointer<QWidget> parent(window);
    window->setProperty(kOpenSheetProperty, QVariant::fromValue<QObject*>(dialog));
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, parent] {
        if (parent && parent->property(kOpenSheetProperty).value<QObject*>() == dialog)
            parent->setProperty(kOpenSheetProperty, QVariant());
    });
}

// By the time the answer runs, the tracking handler has already cleared the property, so an answer
// may open the next sheet on the same window. The dialog is the context of both the connection and
// the timer: if it is destroyed before the timer fires, for instance along with its window, the
// answer does not run at all.
void OpenSheet(QWidget* window, QDialog* dialog, SheetAnswer answer)
{
    dialog->setWindowModality(Qt::WindowModal);
    QPointer<QWidget> parent(window);
    TrackOpenSheet(window, dialog);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, parent, answer = std::move(answer)](int result) {
        // The answer runs once the sheet has gone; it may read the dialog,
        // which goes after it.
        QTimer::singleShot(0, dialog, [dialog, parent, answer, result] {
            // Qt's event loop calls this, and an exception must not pass through it. Catching here
            // also lets the deletion below take place after a failed answer.
            try {
                if (answer) answer(result);
            } catch (...) {
                ReportCurrentExceptionInWindow(ToWindowRef(parent.data()));
            }
            // Deferred, since this code still runs in a callback whose context is the dialog.
            dialog->deleteLater();
        });
    });
    dialog->open();
}

QDialog* OpenSheetOf(QWidget* window)
{
    if (window == nullptr) return nullptr;
    return qobject_cast<QDialog*>(window->property(kOpenSheetProperty).value<QObject*>());
}

namespace {

// The prompt, the line and OK and Cancel; OK is enabled only while the line
// holds text.
QDialog* MakeEnterLongNameDialog(QWidget* window, const char* name, const std::string& prompt,
                                 const std::string& initial, int start, int length, const std::string& okTitle,
                                 QLineEdit*& field)
{
    QDialog* dialog = MakeSheet(window, name, Text(prompt));
    auto* layout = new QVBoxLayout(dialog);
    AddLabel(layout, Text(prompt), "promptTextField");
    // Handed back through the reference parameter so that the caller can read the text later. The
    // dialog owns the field, so the pointer is good only as long as the dialog lives.
    field = new QLineEdit(Text(initial));
    field->setObjectName("nameTextField");
    field->setAccessibleName(Text(prompt));
    field->setMinimumWidth(360);
    layout->addWidget(field);
    QDialogButtonBox* box = AddOKCancel(dialog, layout, okTitle.empty() ? OKTitle() : Text(okTitle), CancelTitle());
    QPushButton* okButton = box->findChild<QPushButton*>("okButton");
    const auto updateOK = [field, okButton] { okButton->setEnabled(!field->text().isEmpty()); };
    QObject::connect(field, &QLineEdit::textChanged, okButton, updateOK);
    // textChanged reports later changes only, so the initial text needs this first call; an empty
    // one starts with OK disabled.
    updateOK();
    // Counted in QString's UTF-16 units, not in the bytes of the UTF-8 argument. For a text of 10
    // units, start 4 and length 20 select the 6 units from 4 on; start 12 is moved to 10 and
    // selects nothing.
    const int size = int(field->text().size());
    const int from = std::clamp(start, 0, size);
    field->setSelection(from, std::clamp(length, 0, size - from));
    return dialog;
}

}  // namespace

void ShowEnterLongNameSheet(QWidget* window, const std::string& prompt, const std::string& initial, int start,
                            int length, const std::string& okTitle, TextAnswer ok, PlainAnswer cancel)
{
    QLineEdit* field = nullptr;
    QDialog* dialog =
        MakeEnterLongNameDialog(window, "enterLongNameSheet", prompt, initial, start, length, okTitle, field);
    // The field may still be read in the answer because OpenSheet deletes the dialog only
    // afterwards.
    OpenSheet(window, dialog, [field, ok = std::move(ok), cancel = std::move(cancel)](int result) {
        // Anything but Accepted counts as Cancel, so the Escape key runs `cancel` too.
        if (result == QDialog::Accepted) {
            if (ok) ok(field->text().toStdString());
        } else if (cancel) {
            cancel();
        }
    });
}

// Returns at once with the window still open; the text reaches `accept` later, from the event
// loop. It does not go through OpenSheet, as there is no parent window to track it on.
void ShowEnterLongNameWindow(const std::string& prompt, std::function<bool(const std::string&)> accept)
{
    QLineEdit* field = nullptr;
    QDialog* dialog = MakeEnterLongNameDialog(nullptr, "enterLongNameWindow", prompt, std::string(), 0, 0,
                                              std::string(), field);
    dialog->setWindowModality(Qt::ApplicationModal);
    // Takes the place of OpenSheet's deleteLater: the dialog deletes itself when accept or reject
    // ends it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // OK hands the text over with the window still up; it closes only when
    // the text is taken, and stays as it is otherwise.
    auto* box = dialog->findChild<QDialogButtonBox*>("buttons");
    // AddOKCancel has already tied this signal to QDialog::accept. With that link in place OK
    // would close the window before the text was judged.
    QObject::disconnect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, [dialog, field, accept = std::move(accept)] {
        bool taken = false;
        try {
            // Without an `accept` function any text is taken. If the function throws, `taken`
            // stays false, so the window remains open and carries the report.
            taken = !accept || accept(field->text().toStdString());
        } catch (...) {
            ReportCurrentExceptionInWindow(ToWindowRef(dialog));
        }
        if (taken) dialog->accept();
    });
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void ShowCertificateSheet(QWidget* window, const std::string& host, const std::string& description,
                          const std::vector<std::string>& chain, PlainAnswer proceed, PlainAnswer cancel)
{
    std::string message = LocalizedString("Ludra can not verify the identity of server \"%1%\".",
                                          "Certificate trust panel message; %1% = host name");
    // Only the first placeholder is replaced and the inserted text is not scanned again, so
    // percent signs in a host name or description stay as they are. A translated text without the
    // placeholder is shown unchanged.
    if (const size_t at = message.find("%1%"); at != std::string::npos) message.replace(at, 3, host);
    std::string informative =
        LocalizedString("%1%\n\nClick Show Certificate for more information and an opportunity to have this "
                        "certificate always accepted.  Click Continue to proceed, or Cancel to disconnect.",
                        "Certificate trust panel informative text; %1% = error description");
    if (const size_t at = informative.find("%1%"); at != std::string::npos) informative.replace(at, 3, description);

    QDialog* dialog = MakeSheet(window, "certificateSheet", Text(message));
    dialog->setMinimumWidth(520);  // the fingerprint fits on one line
    auto* layout = new QVBoxLayout(dialog);
    QLabel* label = AddLabel(layout, Text(message), "messageTextField");
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    AddLabel(layout, Text(informative), "informativeTextField");

    auto* details = new QPlainTextEdit;
    details->setObjectName("certificateDetails");
    details->setAccessibleName(Text(LocalizedString("Certificate", "Certificate details: accessible name")));
    details->setReadOnly(true);
    // Hidden explicitly, so that opening the dialog does not show it along with the other widgets.
    details->setVisible(false);
    CertificateText text;
    // The empty chain is tested first because front() needs an element. An empty chain and a
    // certificate that can't be described both end in the message below.
    if (!chain.empty() && DescribeCertificate(chain.front(), text)) {
        details->setPlainText(Text(LocalizedString("Subject", "Certificate details") + ": " + text.subject + "\n" +
                                   LocalizedString("Issuer", "Certificate details") + ": " + text.issuer + "\n" +
                                   LocalizedString("Not valid before", "Certificate details") + ": " +
                                   text.notBefore + "\n" + LocalizedString("Not valid after", "Certificate details") +
                                   ": " + text.notAfter + "\n" + "SHA-256: " + text.sha256));
    } else {
        details->setPlainText(Text(LocalizedString("The server sent no certificate that can be shown.",
                                                   "Certificate details: none")));
    }
    layout->addWidget(details);

    auto* box = new QDialogButtonBox;
    box->setObjectName("buttons");
    // ActionRole makes the box emit neither accepted nor rejected, so this button leaves the sheet
    // open and only toggles the details.
    QPushButton* show = AddButton(box, Text(LocalizedString("Show Certificate", "Certificate trust panel button")),
                                  QDialogButtonBox::ActionRole, "showCertificateButton");
    AddButton(box, CancelTitle(), QDialogButtonBox::RejectRole, "cancelButton");
    QPushButton* proceedButton =
        AddButton(box, Text(LocalizedString("Continue", "Certificate trust panel button")),
                  QDialogButtonBox::AcceptRole, "continueButton");
    proceedButton->setDefault(true);
    QObject::connect(show, &QPushButton::clicked, details, [details, dialog] {
        details->setVisible(!details->isVisible());
        // Fits the sheet to its content again, as the details take up room only while visible.
        dialog->adjustSize();
    });
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(box);
    OpenSheet(window, dialog, [proceed = std::move(proceed), cancel = std::move(cancel)](int result) {
        if (result == QDialog::Accepted) {
            if (proceed) proceed();
        } else if (cancel) {
            cancel();
        }
    });
}
