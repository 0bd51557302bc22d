// The shortcut editor: the modal dialog in which a new shortcut is made or
// an existing one changed (name, kind, host, user, connection type, port,
// password and path). It runs application-modal and answers the finished
// shortcut, or none after Cancel; the caller stores it. The editor itself
// stores only the password, in the keychain: the shortcut it answers never
// carries one.
//
// Its connection types, port rule, encryption checkbox, address paste and
// keychain fill are the connect window's (ui/connection_types.h,
// ui/address_paste.h, ui/connect_keychain.h). An address typed into the
// host field is spread over the fields when the field is left; one pasted
// into any field also replaces the name.
//
// Use: ShortcutPtr made = NewShortcutInEditor(); or EditShortcutInEditor(s),
// NewShortcutFromAccessSpec(spec, false).
#pragma once

#include "model/item_access_spec.h"
#include "model/required_ptr.h"
#include "shortcuts/shortcut.h"
#include "ui/shortcut_editor_state.h"
#include "ui/small_controls.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <string>

class IProtocol;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RemoteItemSpec;

// The kind pop-up's item tags.
enum ShortcutKindTag : int {
    shortcutKind_Folder = 1,
    shortcutKind_File = 2,
    shortcutKind_Unknown = 3,
};

class ShortcutEditorWindowController : public QDialog, public URLPasteDelegate {
    Q_OBJECT
public:
    explicit ShortcutEditorWindowController(QWidget* parent = nullptr);
    ~ShortcutEditorWindowController() override;

    // ---- Seeding ----
    void seedWithRemoteItem(const Utilities::required_ptr<const RemoteItemSpec>& location, bool includePassword,
                            bool replaceExisting);
    void seedWithAccessSpec(const Utilities::required_ptr<const ItemAccessSpec>& spec, bool includePassword);
    void seedWithShortcut(const Utilities::required_ptr<const Shortcut>& shortcut);
    // Spreads an address held in the host field over the fields; the
    // parsed location, or none when the field holds no address.
    RemoteItemSpecPtr seedWithURLInHostname();

    // ---- Result ----
    // The shortcut the fields describe, the password included only when
    // asked; none when the address check refuses the fields (then
    // locationRefusal says why).
    ShortcutPtr shortcutForcingPassword(bool includePassword);
    const std::string& locationRefusal() const { return mLocationRefusal; }
    const std::optional<std::string>& shortcutId() const { return mShortcutId; }
    const std::optional<ShortcutEditorState>& keychainPasswordEnteredFor() const { return mKeychainState; }

    // ---- Actions ----
    void ok();
    void cancel();
    void connectUsing();
    // Ends the modal run: 1 after OK, 0 otherwise (Escape too).
    void done(int code) override;

    // ---- Field helpers ----
    uint16_t defaultPort() const;
    // None while the port field holds no port.
    std::optional<uint16_t> currentPort() const;
    const IProtocol& currentProtocol() const;
    std::string hostTrimmed() const;
    std::string userTrimmed() const;
    int selectedConnectionType() const;
    int selectedKind() const;
    void updateOKButton();
    void updatePortPlaceholder();
    void updateEncryptionCheckbox();
    void updatePasswordFromKeychain();

    // URLPasteDelegate: an address on the clipboard seeds the editor.
    bool urlPaste() override;

private:
    // The fields that say where the shortcut points, as seeded from an
    // edited shortcut: while they stay so, the shortcut keeps its own
    // location and options.
    struct LocationFields {
        std::string host, user, path, port;
        int connectionType = 0;
        bool encryption = false;
        int kind = 0;
        bool operator==(const LocationFields&) const = default;
    };

    void build();
    URLPasteTextView* makeField(const char* name, const QString& label);
    void wire();
    void windowDidLoad();
    void controlTextDidChange(QLineEdit* field);
    void controlTextDidEndEditing();
    void selectConnectionType(int tag);
    void selectKind(int tag);
    void selectWholeText(QLineEdit* field);
    LocationFields locationFields() const;
    ItemAccessSpecPtr accessSpecFromFields(bool includePassword);
    void changeKeychain(const RemoteItemSpec& location);
    void reportRefusal(const std::string& message);

    std::optional<ShortcutEditorState> mKeychainState;
    std::optional<std::string> mShortcutId;
    // Of an edited shortcut: its retry count, its access spec and the
    // fields as that spec filled them.
    SessionOptions mSessionOptions;
    ItemAccessSpecConstPtr mEditedSpec;
    std::optional<LocationFields> mEditedFields;
    std::string mLocationRefusal;
    bool mEnded = false;

    URLPasteTextView* mNameTextField = nullptr;
    QComboBox* mKindPopUpButton = nullptr;
    URLPasteTextView* mHostnameTextField = nullptr;
    URLPasteTextView* mUsernameTextField = nullptr;
    QComboBox* mConnectUsingPopUpButton = nullptr;
    QCheckBox* mEnableEncryptionCheckbox = nullptr;
    URLPasteTextView* mPasswordTextField = nullptr;
    URLPasteTextView* mPathTextField = nullptr;
    URLPasteTextView* mPortTextField = nullptr;
    QLabel* mMessageLabel = nullptr;
    QPushButton* mOkButton = nullptr;
    QPushButton* mCancelButton = nullptr;
};

// A new controller with its window built; not shown.
std::unique_ptr<ShortcutEditorWindowController> NewShortcutEditorWindowController();
// Runs the editor application-modal; the shortcut (without password) after
// OK, none after Cancel. The window is closed either way.
ShortcutPtr RunShortcutEditor(ShortcutEditorWindowController& controller);
ShortcutPtr EditShortcutInEditor(const Utilities::required_ptr<const Shortcut>& shortcut);
ShortcutPtr NewShortcutFromAccessSpec(const Utilities::required_ptr<const ItemAccessSpec>& spec, bool includePassword);
ShortcutPtr NewShortcutInEditor();
