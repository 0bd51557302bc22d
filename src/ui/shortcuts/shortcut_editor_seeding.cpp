// The shortcut editor's fields: seeded from a location, an access spec, a
// shortcut or an address, read back as a shortcut, and the password's way
// into and out of the keychain.
#include "ui/shortcuts/shortcut_editor_window_controller.h"

#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/text_encoding.h"
#include "model/item_access_writers.h"
#include "model/protocol.h"
#include "model/remote_item_info.h"
#include "model/remote_item_spec.h"
#include "model/shortcut_services.h"
#include "prefs/text_encoding_preferences.h"
#include "ui/address_paste.h"
#include "ui/connect_keychain.h"
#include "ui/connection_fields.h"
#include "ui/connection_types.h"
#include "ui/utf8_text.h"

#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

int KindTagOf(const RemoteItemInfo& info)
{
    // An undecided tribool counts as false in a condition, so it has to be caught first; without
    // this line an item of unknown kind would be seeded as a file.
    if (boost::logic::indeterminate(info.IsFolder())) return shortcutKind_Unknown;
    return info.IsFolder() ? shortcutKind_Folder : shortcutKind_File;
}

// True for just these two protection types; an FTPS location with another one clears the checkbox.
bool EncryptsData(const SecurityOptions& options)
{
    return options.GetProtectionType() == SecurityOptions::prot_Confidential ||
           options.GetProtectionType() == SecurityOptions::prot_Private;
}

}  // namespace

// ---- Seeding ----

void ShortcutEditorWindowController::seedWithRemoteItem(const Utilities::required_ptr<const RemoteItemSpec>& location,
                                                        bool includePassword, bool replaceExisting)
{
    // Without replaceExisting an empty part of the location leaves the field's text alone, so a
    // path the user typed survives an address that has none. With it, the empty path clears the
    // field. The user name below follows the same rule.
    if (replaceExisting || !location->GetPath().empty()) mPathTextField->setText(FromUTF8(location->GetPath()));
    selectKind(KindTagOf(*location->GetInfo()));
    // The type must be selected before the next two calls, which both read it back from the
    // pop-up. Setting the index in code does not emit activated, so connectUsing() does not run
    // and the updates are made here. A protocol without a connection type leaves the selection as
    // it was.
    if (const std::optional<int> tag = ConnectionTypeForProtocol(location->GetProtocol())) selectConnectionType(*tag);
    updateEncryptionCheckbox();
    updatePortPlaceholder();
    // An FTPS location says itself whether its data is encrypted.
    if (location->GetProtocol() == &IProtocol::FTPS)
        mEnableEncryptionCheckbox->setChecked(EncryptsData(*location->GetSecurityOptions()));
    if (replaceExisting || !location->GetUser().empty()) mUsernameTextField->setText(FromUTF8(location->GetUser()));
    // The host is replaced whatever the flags say. When the seed came from an address in this very
    // field, this is what cuts the text down to the bare host.
    mHostnameTextField->setText(FromUTF8(location->GetHost()));
    const IProtocol* protocol = location->GetProtocol();
    // Only a port that differs from the protocol's default becomes text. With a default of 22,
    // port 2222 is written out, while port 22 writes nothing and shows through the placeholder.
    // Without replaceExisting, a port already typed then stays.
    if (protocol != nullptr && location->GetPort() != protocol->DefaultPort()) {
        mPortTextField->setText(QString::number(location->GetPort()));
    } else if (replaceExisting) {
        mPortTextField->clear();
    }
    // This comes after host, user, type and port because the keychain lookup reads all four from
    // the fields. The lookup fills only an empty password field, so replaceExisting has to clear
    // the old text first or it would block the new password.
    const std::optional<std::string> password = location->GetPassword();
    if (includePassword && password) {
        mPasswordTextField->setText(FromUTF8(*password));
    } else {
        if (replaceExisting) mPasswordTextField->clear();
        updatePasswordFromKeychain();
    }
    updateOKButton();
}

void ShortcutEditorWindowController::seedWithAccessSpec(const Utilities::required_ptr<const ItemAccessSpec>& spec,
                                                        bool includePassword)
{
    const RemoteItemSpecConstPtr location = spec->GetRemoteItemSpec();
    seedWithRemoteItem(location, includePassword, false);
    const std::string name = location->GetName();
    // An item named docs on host server1 is proposed as "docs on server1" in the untranslated
    // form; an item without a name gets the host alone.
    const std::string proposal =
        name.empty() ? location->GetHost()
                     : (boost::format(LocalizedString("%1% on %2%",
                                                      "Proposed shortcut name; %1% = item name, %2% = hostname")) %
                        name % location->GetHost())
                           .str();
    mNameTextField->setText(FromUTF8(proposal));
    selectWholeText(mNameTextField);
    updateOKButton();
}

void ShortcutEditorWindowController::seedWithShortcut(const Utilities::required_ptr<const Shortcut>& shortcut)
{
    QString title = FromUTF8(LocalizedStringForKey("Ludra: Edit Shortcut: %@"));
    title.replace(QStringLiteral("%@"), FromUTF8(shortcut->GetName()));
    setWindowTitle(title);
    const Utilities::required_ptr<const ItemAccessSpec> spec = shortcut->GetConstItemAccessSpec();
    // A password held by the spec is shown; if it holds none, the seeding looks in the keychain
    // instead.
    seedWithAccessSpec(spec, true);
    mShortcutId = shortcut->GetID();
    mSessionOptions = spec->GetSessionOptions();
    mEditedSpec = spec.get_shared();
    // The snapshot has to follow the seeding, since it records the texts as the spec filled them
    // and not the spec's own values; a default port, for example, is recorded as an empty text.
    // shortcutForcingPassword compares against it later.
    mEditedFields = locationFields();
    // Replaces the name that seedWithAccessSpec has just proposed.
    mNameTextField->setText(FromUTF8(shortcut->GetName()));
    selectWholeText(mNameTextField);
    updateOKButton();
}

RemoteItemSpecPtr ShortcutEditorWindowController::seedWithURLInHostname()
{
    // The preferred encoding goes into the list first, UTF-8 after it, for reading the escaped
    // parts of the address.
    Utilities::TextEncodingList encodings(Utilities::TextEncoding(PreferredEncoding.Get()));
    encodings.Add(Utilities::encodingUTF8);
    const RemoteItemSpecPtr location = RemoteItemSpec::FromURL(hostTrimmed(), encodings, nullptr, {});
    // Passing false for replaceExisting keeps what the user typed for a path or user name the
    // address leaves out. The name field is not touched here.
    if (location) seedWithRemoteItem(location, true, false);
    return location;
}

bool ShortcutEditorWindowController::urlPaste()
{
    // With no address to be had, the fields stay untouched and the answer is false.
    const ItemAccessSpecPtr spec = AccessSpecFromPastedAddress();
    if (!spec) return false;
    seedWithAccessSpec(spec, true);
    return true;
}

// ---- Result ----

ShortcutEditorWindowController::LocationFields ShortcutEditorWindowController::locationFields() const
{
    // The values follow the member order of LocationFields; the first four are all strings, so a
    // swapped pair would still compile. Host and user are trimmed, so spaces around them do not
    // count as a change, whereas path and port compare exactly as typed.
    return LocationFields{hostTrimmed(),
                          userTrimmed(),
                          ToUTF8(mPathTextField->text()),
                          ToUTF8(mPortTextField->text()),
                          selectedConnectionType(),
                          mEnableEncryptionCheckbox->isChecked(),
                          selectedKind()};
}

ItemAccessSpecPtr ShortcutEditorWindowController::accessSpecFromFields(bool includePassword)
{
    ConnectionFields fields;
    fields.host = hostTrimmed();
    fields.user = userTrimmed();
    if (includePassword) fields.password = ToUTF8(mPasswordTextField->text());
    fields.folder = ToUTF8(mPathTextField->text());
    fields.port = ToUTF8(mPortTextField->text());
    fields.connectionType = selectedConnectionType();
    fields.encryption = mEnableEncryptionCheckbox->isChecked();
    const ConnectionFieldsResult built = AccessSpecFromFields(fields, includePassword);
    // Set on success as well as on failure, so the refusal of an earlier attempt does not linger.
    mLocationRefusal = built.refusal;
    if (!built.spec) return ItemAccessSpecPtr();
    // Location and info are copied before the chosen kind is written, so the objects inside the
    // built spec stay unchanged. The kind is applied here because it is not among the fields
    // handed over above.
    auto location = boost::make_shared<RemoteItemSpec>(*built.spec->GetRemoteItemSpec());
    auto info = boost::make_shared<RemoteItemInfo>(*location->GetInfo());
    switch (selectedKind()) {
    case shortcutKind_Folder: info->SetIsFolder(true); break;
    case shortcutKind_File: info->SetIsFile(true); break;
    case shortcutKind_Unknown: info->SetKindUnknown(); break;
    default: break;
    }
    location->SetInfo(info);
    // An edited shortcut keeps its retry count.
    return boost::make_shared<ItemAccessSpec>(location, mSessionOptions);
}

ShortcutPtr ShortcutEditorWindowController::shortcutForcingPassword(bool includePassword)
{
    // A click on OK leaves the focus in the field, so an address in the host field may not have
    // been spread yet. It must be before the fields are read.
    seedWithURLInHostname();
    ItemAccessSpecPtr spec = accessSpecFromFields(includePassword);
    if (!spec) return ShortcutPtr();
    // While only the name has changed, the edited shortcut keeps its
    // location exactly, with the security options the fields cannot show.
    // (With the password, for OK's keychain change, the fields' own.)
    if (!includePassword && mEditedSpec && mEditedFields && *mEditedFields == locationFields())
        spec = ItemAccessSpecWithoutPassword(boost::make_shared<ItemAccessSpec>(*mEditedSpec));
    // An edited shortcut keeps its id. For a new one NewShortcutID is called each time: ok() uses
    // its shortcut only for the location, and the id that counts is that of the one
    // RunShortcutEditor answers.
    const std::string id = mShortcutId ? *mShortcutId : NewShortcutID();
    return boost::make_shared<Shortcut>(ToUTF8(mNameTextField->text()), spec, id);
}

// ---- The keychain ----

void ShortcutEditorWindowController::updatePasswordFromKeychain()
{
    // A lookup needs host, user and a valid port, and it never overwrites a password already in
    // the field.
    const std::string host = hostTrimmed();
    const std::string user = userTrimmed();
    const std::optional<uint16_t> typedPort = currentPort();
    if (host.empty() || user.empty() || !typedPort || !mPasswordTextField->text().isEmpty()) return;
    const uint16_t port = *typedPort;
    const int tag = selectedConnectionType();
    boost::optional<std::string> password;
    try {
        password = GetConnectKeychain().FindPassword(host, user, port, currentProtocol().Code());
    } catch (...) {
        // The fields and the recorded state stay as they were.
        LogCurrentException();
        return;
    }
    if (!password) return;
    mPasswordTextField->setText(FromUTF8(*password));
    // Remembers which server the filled-in password belongs to. changeKeychain deletes an item
    // only if the location at OK still matches this record, so clearing the password after
    // switching to another host leaves the first host's item in place.
    mKeychainState = ShortcutEditorState::stateWithHost(host, user, port, uint32_t(tag));
}

void ShortcutEditorWindowController::changeKeychain(const RemoteItemSpec& location)
{
    const IProtocol* protocol = location.GetProtocol();
    if (location.GetPassword()) {
        GetConnectKeychain().StorePassword(location.GetHost(), location.GetUser(), location.GetPort(),
                                           protocol->Code(), *location.GetPassword());
        return;
    }
    // The password the keychain filled in for this very server was cleared:
    // its own item goes, and nothing that only a fall-back lookup finds.
    if (mKeychainState && protocol != nullptr && protocol->HasCode() &&
        mKeychainState->matchesHost(location.GetHost(), location.GetUser(), location.GetPort(),
                                    uint32_t(selectedConnectionType())))
        GetConnectKeychain().DeleteOwnPassword(location.GetHost(), location.GetUser(), location.GetPort(),
                                               protocol->Code());
}
