// Seeding the connect window: from its starting state, a shortcut, an
// access spec (with the error of a failed connection), or a location.
#include "ui/connect/connect_window_controller.h"
#include "ui/utf8_text.h"

#include "engine/window/current_window.h"
#include "model/protocol.h"
#include "model/remote_item_spec.h"
#include "prefs/preferences_table.h"
#include "system/application_lookup.h"
#include "system/name_extensions.h"
#include "ui/connection_types.h"

#include <QComboBox>
#include <QLineEdit>

#include <utility>

namespace {

// The two failures that the overload taking an error answers by selecting a particular field. An
// error has to equal one of them as a whole, domain and code.
constexpr DomainError kUserNameRefused{kErrorDomainMacOS, -30002};
constexpr DomainError kLoginRefused{kErrorDomainMacOS, -30003};

// A location that names no folder is taken for a file when the desktop has
// an application for its name's extension.
bool ExtensionIsClaimed(const RemoteItemSpec& location)
{
    const std::string extension = Utilities::GetNameExtension(location.GetName());
    // A name without an extension is claimed by no application, so an item of unknown kind with
    // such a name stays the folder to open.
    if (extension.empty()) return false;
    return Utilities::ApplicationForInfo(0, 0, extension, Utilities::kLSRolesAll).has_value();
}

}  // namespace

// With replaceExisting off, a folder, user, port or password that the location lacks leaves the
// field's text alone; the host is written in either case. The order matters: type, user, host and
// port must be in place before the keychain is asked, because the lookup reads them back from the
// controls.
void ConnectWindowController::seedWithRemoteItem(const Utilities::required_ptr<const RemoteItemSpec>& given,
                                                 bool editUsername, bool changeFocus, bool replaceExisting)
{
    // Seeding puts a plain host into the host field: nothing there to split.
    const bool splitting = std::exchange(mSplittingHost, true);
    RemoteItemSpecConstPtr location = given.get_shared();
    if (RemoteItemSpecPtr parent = location->GetParent()) {
        const auto info = location->GetInfo();
        // IsFolder and IsFile can be undecided, and the cast to bool is true only for a definite
        // yes. An item of unknown kind therefore gets past this test, and its extension decides.
        // For "/pub/notes.txt" with an application for "txt", the parent "/pub" is seeded instead.
        if (!static_cast<bool>(info->IsFolder())) {
            if (static_cast<bool>(info->IsFile()) ||
                (boost::logic::indeterminate(info->IsFile()) && ExtensionIsClaimed(*location)))
                location = parent;
        }
    }
    if (replaceExisting || !location->GetPath().empty()) setFieldText(mFolderTextField, FromUTF8(location->GetPath()));
    // The two updates that follow read the selected type, so it has to be chosen first. A protocol
    // without a tag leaves the selection as it is.
    if (const std::optional<int> tag = ConnectionTypeForProtocol(location->GetProtocol())) selectConnectionType(*tag);
    updateEncryptionCheckbox();
    updatePortPlaceholder();

    // The focus goes to the first thing still missing. The host is tested after the user name and
    // so wins when both are empty; the password is the choice when neither is.
    QLineEdit* focus = mPasswordTextField;
    if (replaceExisting || !location->GetUser().empty()) setFieldText(mUsernameTextField, FromUTF8(location->GetUser()));
    if (userTrimmed().empty()) focus = mUsernameTextField;
    setFieldText(mHostnameTextField, FromUTF8(location->GetHost()));
    if (hostTrimmed().empty()) focus = mHostnameTextField;
    updateOKButton();

    bool portSet = false;
    // A default port is not written out: the field is left blank and the placeholder shows the
    // number. Without replaceExisting, a port already in the field stays.
    if (location->GetProtocol() != nullptr && location->GetPort() != location->GetProtocol()->DefaultPort()) {
        setFieldText(mPortTextField, QString::number(location->GetPort()));
        portSet = true;
    } else if (replaceExisting) {
        setFieldText(mPortTextField, QString());
    }
    setShowExtras(!mFolderTextField->text().isEmpty() || portSet);

    const std::optional<std::string> password = location->GetPassword();
    if (password && !password->empty()) {
        setFieldText(mPasswordTextField, FromUTF8(*password));
        // Forgetting the last filled password makes this one count as typed, so a later keychain
        // lookup does not overwrite it.
        mFilledPassword.reset();
    } else {
        // The old password has to go before the lookup, which would otherwise take it for a typed
        // one and keep it. The lookup is forced, so it runs even when the recorded state already
        // matches this server.
        if (replaceExisting) setFieldText(mPasswordTextField, QString());
        updatePasswordFromKeychain(true);
    }
    if (editUsername && focus != mHostnameTextField) focus = mUsernameTextField;
    if (changeFocus) selectWholeText(focus);
    // The earlier value is put back, not plain false, so a caller that had already set the flag
    // keeps it set.
    mSplittingHost = splitting;
}

void ConnectWindowController::seedWithAccessSpec(const Utilities::required_ptr<const ItemAccessSpec>& spec,
                                                 bool editUsername)
{
    seedWithRemoteItem(spec->GetRemoteItemSpec(), editUsername, true, true);
    const uint32_t retries = spec->GetSessionOptions().GetRetryCount();
    if (retries == 0) {
        setFieldText(mRetryTextField, QString());
    } else {
        setFieldText(mRetryTextField, QString::number(retries));
    }
    // The test includes mShowExtras so that a retry count of 0 does not hide extras just opened
    // for a folder or a port.
    setShowExtras(mShowExtras || retries != 0);
}

void ConnectWindowController::seedWithAccessSpec(const Utilities::required_ptr<const ItemAccessSpec>& spec,
                                                 bool editUsername, DomainError error)
{
    // The ordinary seeding selects a field of its own, so the choice by error has to come after
    // it. Other errors keep that first choice.
    seedWithAccessSpec(spec, editUsername);
    if (error == kUserNameRefused) {
        selectWholeText(mUsernameTextField);
    } else if (error == kLoginRefused) {
        // A disabled password field cannot be typed in, so the user name is selected instead.
        selectWholeText(mPasswordTextField->isEnabled() ? mPasswordTextField : mUsernameTextField);
    }
}

void ConnectWindowController::seedWithShortcut(const Utilities::required_ptr<Shortcut>& shortcut, bool editUsername)
{
    seedWithAccessSpec(shortcut->GetConstItemAccessSpec(), editUsername);
}

void ConnectWindowController::shortcutChosen(const Utilities::required_ptr<Shortcut>& shortcut, bool)
{
    seedWithShortcut(shortcut, false);
}

void ConnectWindowController::seed()
{
    // A default shortcut takes precedence over the remembered connection type and fills the fields
    // by itself.
    if (ShortcutPtr shortcut = GetDefaultShortcut()) {
        seedWithShortcut(shortcut, false);
        return;
    }
    setFieldText(mFolderTextField, QString());
    selectConnectionType(ConnectionTypeForPreferenceCode(DefaultConnectionType.Get()));
    updateEncryptionCheckbox();
    updatePortPlaceholder();
    setFieldText(mPasswordTextField, QString());
    setFieldText(mUsernameTextField, QString());
    setFieldText(mHostnameTextField, QString());
    setFieldText(mPortTextField, QString());
    setFieldText(mRetryTextField, QString());
    selectWholeText(mHostnameTextField);
    // This comes last because it judges the fields as they now stand, after all of them have been
    // emptied.
    updateOKButton();
}
