// The connect window (New Connection): server, user name, password and
// connection type, with the initial folder, port and retry count as
// extras, a recent-connections pop-up, a shortcuts pop-up with the
// make-shortcut command, an add-to-keychain checkbox and help. It never
// connects by itself: it runs as a window-modal sheet on a transfer window
// (transferWindowSheet) or on the mirror window (mirrorSheet), ends with 1
// after OK and 0 after Cancel through `finished`, and its opener reads
// itemSpecIncludingPassword afterwards.
//
// An address pasted into any field replaces the whole dialog; one typed
// into the host field is split into the fields. Passwords are filled from
// the keychain and, when asked, stored there on OK.
#pragma once

#include "model/item_access_spec.h"
#include "model/required_ptr.h"
#include "shortcuts/shortcut.h"
#include "ui/connection_fields.h"
#include "ui/shortcut_editor_state.h"
#include "ui/small_controls.h"

#include "core/error.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <optional>
#include <string>

class CollapsingView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QAction;
class RecentConnectionsMenuController;
class RemoteItemSpec;
class ShortcutsMenuController;

class ConnectWindowController : public QDialog, public URLPasteDelegate {
    Q_OBJECT
    Q_PROPERTY(bool isDirty READ isDirty)
    Q_PROPERTY(bool showExtras READ showExtras WRITE setShowExtras NOTIFY showExtrasChanged)
public:
    // A sheet for a transfer window, seeded with the starting state.
    static ConnectWindowController* transferWindowSheet(QWidget* parent);
    // A sheet choosing one side of a mirror: not seeded, no make-shortcut
    // command, "Folder:" as the folder label.
    static ConnectWindowController* mirrorSheet(QWidget* parent);
    ~ConnectWindowController() override;

    // ---- Seeding ----
    void seed();
    void seedWithShortcut(const Utilities::required_ptr<Shortcut>& shortcut, bool editUsername);
    void seedWithAccessSpec(const Utilities::required_ptr<const ItemAccessSpec>& spec, bool editUsername);
    void seedWithAccessSpec(const Utilities::required_ptr<const ItemAccessSpec>& spec, bool editUsername,
                            DomainError error);
    void seedWithRemoteItem(const Utilities::required_ptr<const RemoteItemSpec>& location, bool editUsername,
                            bool changeFocus, bool replaceExisting);
    // The pop-ups' handler: every field from the shortcut.
    void shortcutChosen(const Utilities::required_ptr<Shortcut>& shortcut, bool editFlag);

    // ---- Result ----
    // Empty when the fields form no location.
    ItemAccessSpecPtr itemSpecIncludingPassword(bool includePassword);
    bool isForMirrorWindow() const { return mForMirrorWindow; }
    bool isDirty() const { return mDirty; }
    bool showExtras() const { return mShowExtras; }
    void setShowExtras(bool show);
    void setRememberCollapsedState(bool remember) { mRememberCollapsedState = remember; }
    const std::optional<std::string>& nameOfNewShortcut() const { return mNameOfNewShortcut; }
    bool newShortcutIsDefault() const { return mNewShortcutIsDefault; }
    const std::optional<ShortcutEditorState>& keychainPasswordEnteredFor() const { return mKeychainState; }

    // ---- Actions ----
    void ok();
    void cancel();
    void help();
    void connectUsing();
    void makeShortcut();

    // ---- Pieces the actions share ----
    std::string hostTrimmed() const;
    std::string userTrimmed() const;
    uint16_t defaultPort() const;
    // None while the port field holds no port.
    std::optional<uint16_t> currentPort() const;
    int selectedConnectionType() const;
    void updateOKButton();
    void updatePortPlaceholder();
    void updateEncryptionCheckbox();
    void updatePasswordFromKeychain(bool force);
    void seedWithURLInHostname();
    void updateShortcutsPopUpButton();

    // Ends the sheet (Escape too): 1 after OK, 0 otherwise.
    void done(int code) override;

    // URLPasteDelegate: an address on the clipboard seeds the dialog.
    bool urlPaste() override;

signals:
    void showExtrasChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    explicit ConnectWindowController(QWidget* parent, bool forMirrorWindow);
    void build();
    QWidget* buildFields();
    QWidget* buildExtras();
    QWidget* buildPopUps();
    QWidget* buildButtons();
    URLPasteTextView* makeField(QWidget* parent, const char* name, const QString& label);
    void wire();
    void windowDidLoad();

    void controlTextDidChange(QLineEdit* field);
    void controlTextDidEndEditing();
    void selectConnectionType(int tag);
    void selectWholeText(QLineEdit* field);
    void setFieldText(QLineEdit* field, const QString& text);
    ConnectionFields fields(bool includePassword);
    void storePasswordInKeychain(const RemoteItemSpec& location);
    void saveShortcut();
    void openMakeShortcutWindow();
    void reportOnSheet(const std::string& message);

    bool mForMirrorWindow = false;
    bool mDirty = false;
    bool mShowExtras = false;
    bool mRememberCollapsedState = false;
    bool mSplittingHost = false;  // a split of the host field is under way
    bool mSettingFields = false;  // the controller itself is filling a field
    bool mEnded = false;
    bool mExtrasAnimated = false;  // the extras area animates once the sheet shows
    std::optional<std::string> mNameOfNewShortcut;
    bool mNewShortcutIsDefault = false;
    std::optional<ShortcutEditorState> mKeychainState;
    // The text the last keychain fill put into the password field: only
    // that, or an empty field, may be replaced by a later fill.
    std::optional<std::string> mFilledPassword;

    URLPasteTextView* mHostnameTextField = nullptr;
    URLPasteTextView* mUsernameTextField = nullptr;
    URLPasteTextView* mPasswordTextField = nullptr;
    QComboBox* mConnectUsingPopUpButton = nullptr;
    QCheckBox* mEnableEncryptionCheckbox = nullptr;
    QCheckBox* mAddToKeychainCheckbox = nullptr;
    URLPasteTextView* mFolderTextField = nullptr;
    QLabel* mFolderLabelTextField = nullptr;
    URLPasteTextView* mPortTextField = nullptr;
    URLPasteTextView* mRetryTextField = nullptr;
    QPushButton* mOkButton = nullptr;
    QPushButton* mCancelButton = nullptr;
    QPushButton* mHelpButton = nullptr;
    QPushButton* mExtrasButton = nullptr;
    QPushButton* mRecentConnectionsPopUpButton = nullptr;
    QPushButton* mShortcutsPopUpButton = nullptr;
    QMenu* mRecentConnectionsMenu = nullptr;
    QMenu* mShortcutsMenu = nullptr;
    QAction* mMakeShortcutItem = nullptr;
    CollapsingView* mExtrasView = nullptr;
    QLabel* mMessageLabel = nullptr;
    QPointer<QDialog> mMakeShortcutWindow;

    std::unique_ptr<RecentConnectionsMenuController> mRecentConnectionsMenuController;
    std::unique_ptr<ShortcutsMenuController> mShortcutsMenuController;
};
