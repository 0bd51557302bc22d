/*
 * Builds the dialog for one shortcut, reacts to the user's input and runs it to an answer. The
 * widgets themselves hold most of the state: the helpers read host, port, type and kind back from
 * them each time. Seeding, if any, comes after construction and before the modal run. OK reads the
 * fields once with the password, to bring the keychain up to date, and closes with 1;
 * RunShortcutEditor then reads them again without it and answers that shortcut. The controller
 * must therefore live on after exec() returns.
 */
#include "ui/shortcuts/shortcut_editor_window_controller.h"

#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "model/protocol.h"
#include "model/remote_item_spec.h"
#include "ui/connect_keychain.h"
#include "ui/connection_types.h"
#include "ui/guarded_connect.h"
#include "ui/ludra_controller.h"
#include "ui/named_widget.h"
#include "ui/shortcuts/shortcut_table_icons.h"
#include "ui/text_formatters.h"
#include "ui/utf8_text.h"
#include "ui/window_placement.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// ---- Creation ----

ShortcutEditorWindowController::ShortcutEditorWindowController(QWidget* parent) : QDialog(parent)
{
    setObjectName("shortcutEditorWindow");
    setWindowTitle(QObject::tr("New Shortcut"));
    setAccessibleName(QObject::tr("Shortcut editor"));
    setWindowModality(Qt::ApplicationModal);
    // The order matters: wire() connects the widgets build() creates and finds the text fields by
    // searching the children, and windowDidLoad() reads the pop-up and the fields for the first
    // state.
    build();
    wire();
    windowDidLoad();
}

ShortcutEditorWindowController::~ShortcutEditorWindowController()
{
    // The fields report the end of editing as they lose the focus while
    // QDialog's destructor runs: nothing may reach this part then.
    for (QLineEdit* field : findChildren<QLineEdit*>()) QObject::disconnect(field, nullptr, this, nullptr);
}

// The delegate set here is what brings a pasted address to urlPaste(), so a text field added to
// the form should be made through this method too. It needs no connection of its own, as wire()
// picks up every line edit.
URLPasteTextView* ShortcutEditorWindowController::makeField(const char* name, const QString& label)
{
    auto* field = Named(new URLPasteTextView(this), name, label);
    field->setUrlPasteDelegate(this);
    return field;
}

void ShortcutEditorWindowController::build()
{
    auto* layout = new QVBoxLayout(this);
    // Ties the dialog to its size hint: the user cannot resize it, and it grows by itself when the
    // message label appears.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* form = new QFormLayout;
    mNameTextField = makeField("nameTextField", QObject::tr("Name"));
    mNameTextField->setMinimumWidth(300);
    mKindPopUpButton = Named(new QComboBox(this), "kindPopUpButton", QObject::tr("Kind"));
    // The tag travels as the item's data, stored as a plain int so that findData and toInt can
    // match it. A combo box makes its first item current, so an unseeded editor starts with
    // Folder, and with FTP below.
    mKindPopUpButton->addItem(FolderKindIcon(), QObject::tr("Folder"), int(shortcutKind_Folder));
    mKindPopUpButton->addItem(FileKindIcon(), QObject::tr("File"), int(shortcutKind_File));
    mKindPopUpButton->addItem(UnknownKindIcon(), QObject::tr("Folder or file"), int(shortcutKind_Unknown));
    mKindPopUpButton->setIconSize(QSize(16, 16));
    mHostnameTextField = makeField("hostnameTextField", QObject::tr("Server"));
    mUsernameTextField = makeField("usernameTextField", QObject::tr("User name"));
    mConnectUsingPopUpButton = Named(new QComboBox(this), "connectUsingPopUpButton", QObject::tr("Connect using"));
    mConnectUsingPopUpButton->addItem(QObject::tr("FTP"), int(connectUsing_FTP));
    mConnectUsingPopUpButton->addItem(QObject::tr("FTP with TLS/SSL"), int(connectUsing_FTPS));
    mConnectUsingPopUpButton->addItem(QObject::tr("SFTP (SSH)"), int(connectUsing_SFTP));
    mEnableEncryptionCheckbox = Named(new QCheckBox(QObject::tr("Encrypt data"), this), "enableEncryptionCheckbox",
                                      QObject::tr("Encrypt data"));
    mPasswordTextField = makeField("passwordTextField", QObject::tr("Password"));
    mPasswordTextField->setEchoMode(QLineEdit::Password);
    mPathTextField = makeField("pathTextField", QObject::tr("Path"));
    mPortTextField = makeField("portTextField", QObject::tr("Port"));
    form->addRow(QObject::tr("Name:"), mNameTextField);
    form->addRow(QObject::tr("Kind:"), mKindPopUpButton);
    form->addRow(QObject::tr("Server:"), mHostnameTextField);
    form->addRow(QObject::tr("User name:"), mUsernameTextField);
    form->addRow(QObject::tr("Password:"), mPasswordTextField);
    form->addRow(QObject::tr("Connect using:"), mConnectUsingPopUpButton);
    form->addRow(QString(), mEnableEncryptionCheckbox);
    form->addRow(QObject::tr("Port:"), mPortTextField);
    form->addRow(QObject::tr("Path:"), mPathTextField);
    layout->addLayout(form);

    mMessageLabel = Named(new QLabel(this), "messageLabel", QObject::tr("Message"));
    mMessageLabel->setWordWrap(true);
    mMessageLabel->setStyleSheet(QStringLiteral("color: #b00020"));
    // Stays hidden until reportRefusal() has a text to show.
    mMessageLabel->hide();
    layout->addWidget(mMessageLabel);

    auto* buttons = new QHBoxLayout;
    mCancelButton = Named(new QPushButton(QObject::tr("Cancel"), this), "cancelButton", QObject::tr("Cancel"));
    mOkButton = Named(new QPushButton(QObject::tr("OK"), this), "okButton", QObject::tr("OK"));
    // Push buttons in a dialog are auto-default unless told otherwise; Cancel would then take over
    // the Return key whenever it had the focus.
    mCancelButton->setAutoDefault(false);
    mOkButton->setDefault(true);
    // A click leaves the focus in the field: ending its editing would fill
    // a password the user has just emptied from the keychain again.
    mCancelButton->setFocusPolicy(Qt::TabFocus);
    mOkButton->setFocusPolicy(Qt::TabFocus);
    buttons->addStretch(1);
    buttons->addWidget(mCancelButton);
    buttons->addWidget(mOkButton);
    layout->addLayout(buttons);
}

void ShortcutEditorWindowController::wire()
{
    GuardedConnect(mOkButton, &QPushButton::clicked, this, [this] { ok(); });
    GuardedConnect(mCancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    // The signal activated comes only from a choice by the user. Seeding changes the selection in
    // code and makes the dependent updates itself.
    GuardedConnect(mConnectUsingPopUpButton, &QComboBox::activated, this, [this](int) { connectUsing(); });
    for (QLineEdit* field : findChildren<QLineEdit*>()) {
        // The signal textChanged also fires for setText, so a seeded name or host updates the OK
        // button just as typing does.
        GuardedConnect(field, &QLineEdit::textChanged, this, [this, field] { controlTextDidChange(field); });
        GuardedConnect(field, &QLineEdit::editingFinished, this, [this] { controlTextDidEndEditing(); });
    }
}

void ShortcutEditorWindowController::windowDidLoad()
{
    // The field is the validator's parent and deletes it.
    mPortTextField->setValidator(new LDLPortFormatter(mPortTextField));
    updateEncryptionCheckbox();
    updateOKButton();
}

// ---- Actions ----

void ShortcutEditorWindowController::ok()
{
    // The password is included because changeKeychain() decides between storing and deleting by
    // whether the location has one.
    const ShortcutPtr shortcut = shortcutForcingPassword(true);
    if (!shortcut) {
        // The address check refused the fields: say why and stay open.
        reportRefusal(mLocationRefusal);
        return;
    }
    const RemoteItemSpecConstPtr location = shortcut->GetConstItemAccessSpec()->GetRemoteItemSpec();
    // The alert may call this back later, when the editor could already be gone; the guarded
    // pointer turns the call into nothing then.
    const auto finish = [self = QPointer<ShortcutEditorWindowController>(this)] {
        if (self) self->done(1);
    };
    try {
        changeKeychain(*location);
    } catch (...) {
        // Told on the editor; the shortcut is made once the alert is read.
        LogCurrentException();
        const ErrorDescription description = DescribeCurrentException();
        // The callback closes the editor with 1, so a keychain failure does not cost the user the
        // shortcut. The return below keeps the editor open under the alert until then.
        LudraController::ErrorAlertSheet(this,
                                         LocalizedString("The keyring could not be changed",
                                                         "Shortcut editor: keychain store or delete failure"),
                                         description.message, std::nullopt, Guarded(finish));
        return;
    }
    finish();
}

void ShortcutEditorWindowController::cancel() { done(0); }

void ShortcutEditorWindowController::done(int code)
{
    // Must be set before QDialog::done hides the window: hiding takes the focus from the field,
    // and the end of editing this reports would otherwise start a keychain lookup. Nothing resets
    // the flag, so a controller serves one run.
    mEnded = true;
    QDialog::done(code);
}

void ShortcutEditorWindowController::connectUsing()
{
    updateEncryptionCheckbox();
    updatePortPlaceholder();
    // The protocol is part of the keychain lookup, so another type may find a password where the
    // last one did not. One already in the field stays.
    updatePasswordFromKeychain();
}

void ShortcutEditorWindowController::controlTextDidChange(QLineEdit* field)
{
    // OK depends on the name and the host alone, so changes in the other fields need no update.
    if (field == mNameTextField || field == mHostnameTextField) updateOKButton();
}

void ShortcutEditorWindowController::controlTextDidEndEditing()
{
    // A field loses the focus also as the editor goes: nothing to fill then.
    if (mEnded) return;
    // If the host field still holds an address, this looks up the raw text; the seeding that
    // follows does its own lookup with the parsed host and user, unless the address brings a
    // password.
    updatePasswordFromKeychain();
    seedWithURLInHostname();
}

// ---- Field helpers ----

uint16_t ShortcutEditorWindowController::defaultPort() const
{
    return DefaultPortForConnectionType(selectedConnectionType());
}

std::optional<uint16_t> ShortcutEditorWindowController::currentPort() const
{
    return PortForConnectionType(ToUTF8(mPortTextField->text()), selectedConnectionType());
}

const IProtocol& ShortcutEditorWindowController::currentProtocol() const
{
    return ProtocolForConnectionType(selectedConnectionType());
}

std::string ShortcutEditorWindowController::hostTrimmed() const
{
    return ToUTF8(mHostnameTextField->text().trimmed());
}

std::string ShortcutEditorWindowController::userTrimmed() const
{
    return ToUTF8(mUsernameTextField->text().trimmed());
}

int ShortcutEditorWindowController::selectedConnectionType() const
{
    return mConnectUsingPopUpButton->currentData().toInt();
}

// With nothing selected this would be 0, which is none of the kind tags 1 to 3, and
// accessSpecFromFields() would leave the kind as built.
int ShortcutEditorWindowController::selectedKind() const { return mKindPopUpButton->currentData().toInt(); }

void ShortcutEditorWindowController::selectConnectionType(int tag)
{
    const int index = mConnectUsingPopUpButton->findData(tag);
    // An unknown tag gives -1, and setting that index would empty the pop-up; the old selection is
    // kept instead.
    if (index >= 0) mConnectUsingPopUpButton->setCurrentIndex(index);
}

void ShortcutEditorWindowController::selectKind(int tag)
{
    const int index = mKindPopUpButton->findData(tag);
    if (index >= 0) mKindPopUpButton->setCurrentIndex(index);
}

void ShortcutEditorWindowController::selectWholeText(QLineEdit* field)
{
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

// Unlike the name, a host of spaces counts as empty. An enabled button does not mean the fields
// are valid: the address check runs only in ok().
void ShortcutEditorWindowController::updateOKButton()
{
    // The name is taken as typed: a name of spaces is a name.
    mOkButton->setEnabled(!mNameTextField->text().isEmpty() && !hostTrimmed().empty());
}

void ShortcutEditorWindowController::updatePortPlaceholder()
{
    // The default port is only a hint and never becomes text, so an untouched port field still
    // reads as empty.
    mPortTextField->setPlaceholderText(QString::number(defaultPort()));
}

void ShortcutEditorWindowController::updateEncryptionCheckbox()
{
    const std::optional<EncryptionCheckboxState> state = EncryptionCheckboxForConnectionType(selectedConnectionType());
    if (!state) return;
    // Both the enabled state and the tick are overwritten, so a tick the user set does not outlast
    // a change of type. For the same reason seedWithRemoteItem() sets an FTPS location's own value
    // after this call.
    mEnableEncryptionCheckbox->setEnabled(state->enabled);
    mEnableEncryptionCheckbox->setChecked(state->on);
}

void ShortcutEditorWindowController::reportRefusal(const std::string& message)
{
    mMessageLabel->setText(FromUTF8(message));
    mMessageLabel->setVisible(!message.empty());
}

// ---- Running ----

std::unique_ptr<ShortcutEditorWindowController> NewShortcutEditorWindowController()
{
    return std::make_unique<ShortcutEditorWindowController>();
}

ShortcutPtr RunShortcutEditor(ShortcutEditorWindowController& controller)
{
    ShortcutPtr result;
    // A sheet of the window it was asked from, centred over it.
    if (controller.parentWidget() == nullptr) KeepCentredOver(&controller, QApplication::activeWindow());
    // The dialog is only hidden by now, so its fields can still be read. Asking without the
    // password is also what lets an edited shortcut keep its exact location.
    if (controller.exec() == 1) result = controller.shortcutForcingPassword(false);
    controller.close();
    return result;
}

ShortcutPtr EditShortcutInEditor(const Utilities::required_ptr<const Shortcut>& shortcut)
{
    const auto controller = NewShortcutEditorWindowController();
    // Seeding records the shortcut's id, so the answer carries the same id as the shortcut passed
    // in.
    controller->seedWithShortcut(shortcut);
    return RunShortcutEditor(*controller);
}

ShortcutPtr NewShortcutFromAccessSpec(const Utilities::required_ptr<const ItemAccessSpec>& spec, bool includePassword)
{
    const auto controller = NewShortcutEditorWindowController();
    // No shortcut id is recorded on this path, so the answer gets a new one.
    controller->seedWithAccessSpec(spec, includePassword);
    return RunShortcutEditor(*controller);
}

ShortcutPtr NewShortcutInEditor()
{
    const auto controller = NewShortcutEditorWindowController();
    return RunShortcutEditor(*controller);
}
