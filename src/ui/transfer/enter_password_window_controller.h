// The password sheet: asks for the password of a user on a server, can
// fill the field from the keyring, says whether the password travels
// encrypted and can store the typed password in the keyring. The answer
// runs on a later turn of the event loop, after the sheet has gone: OK
// gets the password, Cancel runs the cancel handler; exactly one of them
// runs. While the sheet is up the parent window holds it as its open sheet.
//
// The password is never logged, never put in a transcript and never made
// an accessible value; the field is cleared once it has been read.
#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RemoteItemSpec;

class EnterPasswordWindowController final : public QDialog {
    Q_OBJECT
public:
    explicit EnterPasswordWindowController(QWidget* parent);

    // Fills the sheet: the prompt (the default one names the item's user and
    // host), the password (the initial one, or the keyring's when tryKeychain
    // is set and no initial password was given), the encryption notice and
    // picture, the keyring box (disabled, its state kept, unless
    // allowKeychain) and the OK button.
    void SeedWithPrompt(const std::optional<std::string>& prompt, const std::optional<std::string>& initialPassword,
                        bool tryKeychain, bool allowKeychain, bool encrypted, const RemoteItemSpec& remoteItem);
    // OK is enabled exactly while the password field is not empty.
    void UpdateOKButton();
    void ShowHelp();

    QLineEdit& PasswordField() const { return *mPasswordTextField; }
    QCheckBox& AddToKeychainCheckBox() const { return *mAddToKeychainCheckBox; }

private:
    QLabel* mPromptTextField = nullptr;
    QLabel* mEncryptionInfoTextField = nullptr;
    QLabel* mLockImageView = nullptr;
    QLineEdit* mPasswordTextField = nullptr;
    QCheckBox* mAddToKeychainCheckBox = nullptr;
    QPushButton* mOKButton = nullptr;
};

using PasswordAnswer = std::function<void(const std::string& password)>;

// Shows the sheet on the parent window. A keyring store that fails after OK
// is reported in one line on the parent (its status bar, for a main
// window); the OK handler still gets the password.
void ShowEnterPasswordSheet(QWidget* parent, const std::string& initialPassword, bool tryKeychain,
                            bool allowKeychain, bool encrypted, const std::optional<std::string>& prompt,
                            const RemoteItemSpec& remoteItem, PasswordAnswer ok, std::function<void()> cancel);

// The keyring key of a server password: host, user, no path, port, the
// protocol's code and the default authentication type.
struct ServerPasswordKey {
    std::string server;
    std::string account;
    uint16_t port = 0;
    uint32_t protocol = 0;
};
ServerPasswordKey ServerPasswordKeyOf(const RemoteItemSpec& remoteItem);
