/*
 * Asks for a server password in a sheet and passes the answer to one of two handlers.
 * ShowEnterPasswordSheet builds the dialog, seeds it and opens it; its result handler then reads
 * the field, stores the password if the box is ticked and calls the OK handler. Reading from and
 * storing in the keyring both build their key with ServerPasswordKeyOf, so a stored password can
 * be looked up again. A failed store becomes a status number for the parent's status bar and does
 * not hold up the answer.
 */
#include "ui/transfer/enter_password_window_controller.h"

#include "core/error.h"
#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "model/protocol.h"
#include "model/remote_item_spec.h"
#include "system/applications_processes.h"
#include "system/keychain.h"
#include "ui/default_button.h"
#include "ui/guarded_connect.h"
#include "ui/icon.h"
#include "ui/ludra_controller.h"
#include "ui/named_widget.h"
#include "ui/transfer/sheets.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

constexpr const char* kHelpAnchor = "FAQ:PasswordFAQ";

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

std::string Substituted(std::string text, const char* placeholder, const std::string& value)
{
    // Replaces the first occurrence only. The 3 is the length of a placeholder such as "%1%", so
    // one of another length would leave or eat characters. Text without the placeholder comes back
    // unchanged.
    if (const size_t at = text.find(placeholder); at != std::string::npos) text.replace(at, 3, value);
    return text;
}

// The keyring's password for the item, read again after the program's
// marks have been renewed on it; none when there is no item or access is
// refused.
std::optional<std::string> KeyringPassword(const RemoteItemSpec& remoteItem)
{
    const ServerPasswordKey key = ServerPasswordKeyOf(remoteItem);
    const auto item = Utilities::FindInternetPassword(key.server, key.account, "", key.port, key.protocol,
                                                      Utilities::kSecAuthenticationTypeDefault);
    // The item is read before its mark is touched, so one that cannot be read is left as it was.
    // This first password is dropped: the caller gets the one read after the renewal, or none if
    // that second reading fails.
    if (!item || !item->CopyPassword()) return std::nullopt;
    refreshKeychainItemMark(item);
    if (auto second = item->CopyPassword()) return *second;
    return std::nullopt;
}

void StorePassword(const RemoteItemSpec& remoteItem, const std::string& password)
{
    const ServerPasswordKey key = ServerPasswordKeyOf(remoteItem);
    // These are the same key fields that KeyringPassword searches with. Changing them in one place
    // only would store passwords that the sheet does not find again.
    const auto item = Utilities::AddInternetPassword(Utilities::CopyDefaultKeychain(), key.server, key.account, "",
                                                     key.port, key.protocol, Utilities::kSecAuthenticationTypeDefault,
                                                     password, true);
    // A locked keyring that refuses the item is a failure too.
    if (!item) throw OSError(Utilities::errSecAuthFailed);
    markKeychainItem(item);
}

void ShowKeyringWarning(QWidget* parent, int32_t status)
{
    // Only a QMainWindow has a status bar. With another kind of parent, or a null one because the
    // window has been destroyed, nothing is shown and the caller's log entry is the only trace.
    auto* window = qobject_cast<QMainWindow*>(parent);
    if (window == nullptr) return;
    std::string text;
    if (status == Utilities::errSecNotAvailable) {
        text = LocalizedString("The password could not be added to the keyring: no keyring is available.",
                               "Password sheet: no Secret Service to store the password");
    } else if (status == Utilities::errSecAuthFailed) {
        text = LocalizedString("The password could not be added to the keyring: the keyring is locked or "
                               "refused it.",
                               "Password sheet: the keyring refused the password");
    } else {
        // Any other status is shown as its number: 5 gives "(error 5)" in the untranslated text.
        text = Substituted(LocalizedString("The password could not be added to the keyring (error %1%).",
                                           "Password sheet: the keyring failed; %1% = error number"),
                           "%1%", std::to_string(status));
    }
    QStatusBar* bar = window->statusBar();
    bar->setObjectName("keyringWarning");
    bar->setAccessibleName(Text(text));
    bar->showMessage(Text(text));
}

}  // namespace

ServerPasswordKey ServerPasswordKeyOf(const RemoteItemSpec& remoteItem)
{
    ServerPasswordKey key;
    key.server = remoteItem.GetHost();
    key.account = remoteItem.GetUser();
    key.port = remoteItem.GetPort();
    // A protocol that is missing or has no code leaves key.protocol at 0, for looking up and
    // storing alike.
    if (const IProtocol* protocol = remoteItem.GetProtocol(); protocol != nullptr && protocol->HasCode())
        key.protocol = protocol->Code();
    return key;
}

EnterPasswordWindowController::EnterPasswordWindowController(QWidget* parent) : QDialog(parent)
{
    const QString title = Text(LocalizedString("Password", "Password sheet title"));
    Named(this, "passwordSheet", title);
    setWindowTitle(title);

    auto* layout = new QHBoxLayout(this);
    mLockImageView = Named(new QLabel, "lockImageView", QString());
    mLockImageView->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    layout->addWidget(mLockImageView);

    auto* column = new QVBoxLayout;
    layout->addLayout(column, 1);
    mPromptTextField = Named(new QLabel, "promptTextField", QString());
    mPromptTextField->setWordWrap(true);
    column->addWidget(mPromptTextField);
    mPasswordTextField = Named(new QLineEdit, "passwordTextField", title);
    mPasswordTextField->setEchoMode(QLineEdit::Password);
    mPasswordTextField->setMinimumWidth(320);
    column->addWidget(mPasswordTextField);
    mEncryptionInfoTextField = Named(new QLabel, "encryptionInfoTextField", QString());
    mEncryptionInfoTextField->setWordWrap(true);
    column->addWidget(mEncryptionInfoTextField);
    const QString keyring = Text(LocalizedString("Add to Keyring", "Password sheet: store the password check box"));
    mAddToKeychainCheckBox = Named(new QCheckBox(keyring), "addToKeychainCheckBox", keyring);
    column->addWidget(mAddToKeychainCheckBox);

    auto* buttons = Named(new QDialogButtonBox, "buttons", QString());
    const QString help = Text(LocalizedString("Help", "Help button title"));
    // A button with the help role triggers neither accepted nor rejected, so it needs its own
    // connection below and leaves the sheet open.
    QPushButton* helpButton = Named(buttons->addButton(help, QDialogButtonBox::HelpRole), "helpButton", help);
    const QString cancel = Text(LocalizedString("Cancel", "Cancel button title"));
    Named(buttons->addButton(cancel, QDialogButtonBox::RejectRole), "cancelButton", cancel);
    const QString ok = Text(LocalizedString("OK", "OK button title"));
    mOKButton = Named(buttons->addButton(ok, QDialogButtonBox::AcceptRole), "okButton", ok);
    column->addWidget(buttons);
    MakeDefaultButton(mOKButton);

    GuardedConnect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    GuardedConnect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    GuardedConnect(helpButton, &QPushButton::clicked, this, [this] { ShowHelp(); });
    GuardedConnect(mPasswordTextField, &QLineEdit::textChanged, this, [this] { UpdateOKButton(); });
    // The field is still empty and has sent no textChanged, so this call is what disables OK at
    // first. It uses mOKButton and so must come after the buttons are made.
    UpdateOKButton();
}

void EnterPasswordWindowController::SeedWithPrompt(const std::optional<std::string>& prompt,
                                                   const std::optional<std::string>& initialPassword,
                                                   bool tryKeychain, bool allowKeychain, bool encrypted,
                                                   const RemoteItemSpec& remoteItem)
{
    // Without a prompt, user "guest" on host "ftp" gives: Enter password for user "guest" on
    // "ftp":. A given prompt is shown as it stands, even an empty one.
    const std::string shown =
        prompt ? *prompt
               : Substituted(Substituted(LocalizedString("Enter password for user \"%1%\" on \"%2%\":",
                                                         "Transfer window password sheet: prompt text; %1% = "
                                                         "username, %2% = hostname"),
                                         "%1%", remoteItem.GetUser()),
                             "%2%", remoteItem.GetHost());
    mPromptTextField->setText(Text(shown));
    mPromptTextField->setAccessibleName(Text(shown));

    std::optional<std::string> password = initialPassword;
    // An empty initial password counts as none. The keyring's answer may be none as well, and then
    // the field is left untouched.
    if (tryKeychain && (!password || password->empty())) password = KeyringPassword(remoteItem);
    if (password && !password->empty()) mPasswordTextField->setText(Text(*password));

    const std::string notice = encrypted ? LocalizedString("Your password will be encrypted", "")
                                         : LocalizedString("Your password will not be encrypted", "");
    mEncryptionInfoTextField->setText(Text(notice));
    mEncryptionInfoTextField->setAccessibleName(Text(notice));
    mLockImageView->setAccessibleName(Text(notice));
    const char* image = encrypted ? "encryption_on" : "encryption_off";
    mLockImageView->setProperty("imageName", image);
    // A picture that cannot be loaded is only logged: the notice beside it says the same in words,
    // and the password can still be entered.
    try {
        mLockImageView->setPixmap(Utilities::LoadBundleImage(image).pixmap(32, 32));
    } catch (...) {
        LogCurrentException();
    }
    mAddToKeychainCheckBox->setEnabled(allowKeychain);
    UpdateOKButton();
}

// Nothing is trimmed, so a password of spaces enables OK too.
void EnterPasswordWindowController::UpdateOKButton() { mOKButton->setEnabled(!mPasswordTextField->text().isEmpty()); }

void EnterPasswordWindowController::ShowHelp()
{
    LudraController::sharedController().displayHelpAnchor(QString::fromLatin1(kHelpAnchor));
}

void ShowEnterPasswordSheet(QWidget* parent, const std::string& initialPassword, bool tryKeychain,
                            bool allowKeychain, bool encrypted, const std::optional<std::string>& prompt,
                            const RemoteItemSpec& remoteItem, PasswordAnswer ok, std::function<void()> cancel)
{
    auto* sheet = new EnterPasswordWindowController(parent);
    sheet->SeedWithPrompt(prompt, initialPassword.empty() ? std::nullopt : std::optional(initialPassword),
                          tryKeychain, allowKeychain, encrypted, remoteItem);
    // The handler runs after this function has returned, when the parent may be gone; the QPointer
    // then reads as null, which ShowKeyringWarning accepts. The item is copied into the handler
    // because the caller's reference may have ended by then.
    QPointer<QWidget> window(parent);
    // The handler reads the sheet through a plain pointer, so the dialog object must stay alive
    // until the handler has returned.
    OpenSheet(parent, sheet,
              [sheet, window, item = RemoteItemSpec(remoteItem), ok = std::move(ok),
               cancel = std::move(cancel)](int result) {
                  // Every result but Accepted counts as Cancel, and the return keeps the OK
                  // handler from running as well. Either handler may be empty.
                  if (result != QDialog::Accepted) {
                      if (cancel) cancel();
                      return;
                  }
                  // The typed text leaves the field as soon as it has been read.
                  const std::string password = sheet->PasswordField().text().toStdString();
                  sheet->PasswordField().clear();
                  if (sheet->AddToKeychainCheckBox().isChecked()) {
                      try {
                          StorePassword(item, password);
                      } catch (...) {
                          // The status comes from the exception being handled, so this call must
                          // stay inside the catch block. Nothing is thrown on, so the OK handler
                          // below runs even when storing failed.
                          const int32_t status = OSStatusFromCurrentException();
                          LogCurrentException();
                          ShowKeyringWarning(window.data(), status);
                      }
                  }
                  if (ok) ok(password);
              });
}
