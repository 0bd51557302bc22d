/*
 * Builds the connection form, keeps its controls in step with what is typed, and ends the dialog
 * with 1 or 0. The constructor runs build, wire and windowDidLoad in that order, each relying on
 * what the one before created. Each edit reaches controlTextDidChange, which judges OK again; the
 * end of editing fills the password and splits a typed address. ok() turns the fields into a spec,
 * stores the password if asked, and lets its finish step save the rest and close. The flags
 * mSettingFields, mSplittingHost and mEnded tell signals the controller causes itself from the
 * user's own input.
 */
#include "ui/connect/connect_window_controller.h"
#include "ui/utf8_text.h"

#include "core/exception_logging.h"
#include "core/services_alerts.h"
#include "core/localized_string.h"
#include "core/text_encoding.h"
#include "model/address_text.h"
#include "model/protocol.h"
#include "model/remote_item_spec.h"
#include "prefs/preferences_table.h"
#include "ui/collapsing_view.h"
#include "ui/connection_types.h"
#include "ui/guarded_connect.h"
#include "ui/ludra_controller.h"
#include "ui/named_widget.h"
#include "ui/prefs/shortcuts_menu_controller.h"
#include "ui/shortcuts/recent_connections_menu_controller.h"
#include "ui/text_formatters.h"
#include "ui/window_ref.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

// ---- Creation ----

ConnectWindowController* ConnectWindowController::transferWindowSheet(QWidget* parent)
{
    auto* controller = new ConnectWindowController(parent, false);
    // Seeding is left to this factory and not done by the constructor, because the mirror sheet
    // shares the constructor and starts unseeded.
    controller->seed();
    return controller;
}

ConnectWindowController* ConnectWindowController::mirrorSheet(QWidget* parent)
{
    return new ConnectWindowController(parent, true);
}

ConnectWindowController::ConnectWindowController(QWidget* parent, bool forMirrorWindow)
    : QDialog(parent), mForMirrorWindow(forMirrorWindow)
{
    setObjectName("connectWindowSheet");
    setAccessibleName(QObject::tr("New Connection"));
    setWindowTitle(QObject::tr("New Connection"));
    setWindowModality(Qt::WindowModal);
    // build() reads mForMirrorWindow, so the flag has to be set in the initializer list. wire()
    // connects widgets that build() made, and windowDidLoad() fills menus and judges controls that
    // must exist by then.
    build();
    wire();
    windowDidLoad();
}

ConnectWindowController::~ConnectWindowController()
{
    // The fields outlive this part of the dialog: losing the focus while
    // QDialog's destructor runs, they still report the end of editing.
    for (QLineEdit* field : findChildren<QLineEdit*>()) QObject::disconnect(field, nullptr, this, nullptr);
}

void ConnectWindowController::build()
{
    auto* layout = new QVBoxLayout(this);
    // The sheet grows and shrinks with the extras area.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(buildPopUps());
    layout->addWidget(buildFields());
    mExtrasButton = Named(new QPushButton(QObject::tr("Extras"), this), "extrasButton", QObject::tr("Extras"));
    // The button holds its own checked state; its toggled signal is what calls setShowExtras, and
    // setShowExtras in turn keeps the button in step when the call comes from elsewhere.
    mExtrasButton->setCheckable(true);
    mExtrasButton->setFlat(true);
    layout->addWidget(mExtrasButton, 0, Qt::AlignLeft);
    layout->addWidget(buildExtras());
    mMessageLabel = Named(new QLabel(this), "messageLabel", QObject::tr("Message"));
    mMessageLabel->setWordWrap(true);
    mMessageLabel->setStyleSheet(QStringLiteral("color: #b00020"));
    // Hidden until reportOnSheet has a text to show, so an empty message takes no room in the
    // layout.
    mMessageLabel->hide();
    layout->addWidget(mMessageLabel);
    layout->addWidget(buildButtons());
}

QWidget* ConnectWindowController::buildPopUps()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    mRecentConnectionsPopUpButton = Named(new QPushButton(QObject::tr("Recent"), row),
                                          "recentConnectionsPopUpButton", QObject::tr("Recent connections"));
    mRecentConnectionsMenu = new QMenu(mRecentConnectionsPopUpButton);
    mRecentConnectionsMenu->setObjectName("recentConnectionsMenu");
    mRecentConnectionsMenu->setAccessibleName(QObject::tr("Recent connections"));
    mRecentConnectionsPopUpButton->setMenu(mRecentConnectionsMenu);

    mShortcutsPopUpButton =
        Named(new QPushButton(QObject::tr("Shortcuts"), row), "shortcutsPopUpButton", QObject::tr("Shortcuts"));
    mShortcutsMenu = new QMenu(mShortcutsPopUpButton);
    mShortcutsMenu->setObjectName("shortcutsMenu");
    mShortcutsMenu->setAccessibleName(QObject::tr("Shortcuts"));
    // On a mirror sheet mMakeShortcutItem stays null, so code that uses it has to test for that,
    // as wire() does. The number of items added here must also match the count windowDidLoad gives
    // the shortcuts menu controller: 1 here, 0 for a mirror.
    if (!mForMirrorWindow) {
        mMakeShortcutItem = mShortcutsMenu->addAction(QString());
        mMakeShortcutItem->setObjectName("makeShortcutItem");
        mMakeShortcutItem->setCheckable(true);
    }
    mShortcutsPopUpButton->setMenu(mShortcutsMenu);
    layout->addWidget(mRecentConnectionsPopUpButton);
    layout->addStretch(1);
    layout->addWidget(mShortcutsPopUpButton);
    return row;
}

// Every text field offers its pastes to this controller first.
URLPasteTextView* ConnectWindowController::makeField(QWidget* parent, const char* name, const QString& label)
{
    auto* line = Named(new URLPasteTextView(parent), name, label);
    line->setUrlPasteDelegate(this);
    return line;
}

QWidget* ConnectWindowController::buildFields()
{
    auto* area = new QWidget(this);
    auto* form = new QFormLayout(area);
    form->setContentsMargins(0, 0, 0, 0);
    const auto field = [&](const char* name, const QString& label) { return makeField(area, name, label); };
    mHostnameTextField = field("hostnameTextField", QObject::tr("Server"));
    mHostnameTextField->setMinimumWidth(280);
    mUsernameTextField = field("usernameTextField", QObject::tr("User name"));
    mPasswordTextField = field("passwordTextField", QObject::tr("Password"));
    mPasswordTextField->setEchoMode(QLineEdit::Password);
    mConnectUsingPopUpButton =
        Named(new QComboBox(area), "connectUsingPopUpButton", QObject::tr("Connect using"));
    // Each row carries its connectUsing tag as item data. The type is read and selected by that
    // tag and not by row number, so rows can be reordered or added without touching the code that
    // uses them.
    mConnectUsingPopUpButton->addItem(QObject::tr("FTP"), int(connectUsing_FTP));
    mConnectUsingPopUpButton->addItem(QObject::tr("FTP with TLS/SSL"), int(connectUsing_FTPS));
    mConnectUsingPopUpButton->addItem(QObject::tr("SFTP (SSH)"), int(connectUsing_SFTP));
    mEnableEncryptionCheckbox = Named(new QCheckBox(QObject::tr("Encrypt data"), area),
                                      "enableEncryptionCheckbox", QObject::tr("Encrypt data"));
    mAddToKeychainCheckbox = Named(new QCheckBox(QObject::tr("Add to Keyring"), area), "addToKeychainCheckbox",
                                   QObject::tr("Add to Keyring"));
    form->addRow(QObject::tr("Server:"), mHostnameTextField);
    form->addRow(QObject::tr("User name:"), mUsernameTextField);
    form->addRow(QObject::tr("Password:"), mPasswordTextField);
    form->addRow(QString(), mAddToKeychainCheckbox);
    form->addRow(QObject::tr("Connect using:"), mConnectUsingPopUpButton);
    form->addRow(QString(), mEnableEncryptionCheckbox);
    // Tab goes down the rows as they show.
    setTabOrder(mPasswordTextField, mAddToKeychainCheckbox);
    // setTabOrder puts its second widget right after its first, so these calls form a chain: each
    // must start from the widget the previous call placed.
    setTabOrder(mAddToKeychainCheckbox, mConnectUsingPopUpButton);
    setTabOrder(mConnectUsingPopUpButton, mEnableEncryptionCheckbox);
    return area;
}

QWidget* ConnectWindowController::buildExtras()
{
    mExtrasView = Named(new CollapsingView(this), "extrasView", QObject::tr("Extras area"));
    auto* content = new QWidget(mExtrasView);
    auto* form = new QFormLayout(content);
    const auto field = [&](const char* name, const QString& label) { return makeField(content, name, label); };
    mFolderTextField = field("folderTextField", QObject::tr("Initial folder"));
    mPortTextField = field("portTextField", QObject::tr("Port"));
    mPortTextField->setValidator(new LDLPortFormatter(mPortTextField));
    mRetryTextField = field("retryTextField", QObject::tr("Retries"));
    auto* retryDigits = new LDLDigitFormatter(mRetryTextField);
    // Nine digits allow at most 999999999, which still fits a signed 32-bit integer (2147483647).
    retryDigits->setMaxLength(9);
    mRetryTextField->setValidator(retryDigits);
    mFolderLabelTextField = Named(new QLabel(QObject::tr("Initial folder:"), content), "folderLabelTextField",
                                  QObject::tr("Folder label"));
    mFolderLabelTextField->setBuddy(mFolderTextField);
    form->addRow(mFolderLabelTextField, mFolderTextField);
    form->addRow(QObject::tr("Port:"), mPortTextField);
    form->addRow(QObject::tr("Retries:"), mRetryTextField);
    mExtrasView->setContentView(content);
    return mExtrasView;
}

QWidget* ConnectWindowController::buildButtons()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    mHelpButton = Named(new QPushButton(QObject::tr("Help"), row), "helpButton", QObject::tr("Help"));
    mCancelButton = Named(new QPushButton(QObject::tr("Cancel"), row), "cancelButton", QObject::tr("Cancel"));
    mOkButton = Named(new QPushButton(QObject::tr("OK"), row), "okButton", QObject::tr("OK"));
    // Return presses OK. Push buttons in a dialog are auto-default unless told otherwise, so
    // without the two calls below, Cancel or Help would take over Return while it has the focus.
    mOkButton->setDefault(true);
    mCancelButton->setAutoDefault(false);
    mHelpButton->setAutoDefault(false);
    layout->addWidget(mHelpButton);
    layout->addStretch(1);
    layout->addWidget(mCancelButton);
    layout->addWidget(mOkButton);
    return row;
}

void ConnectWindowController::wire()
{
    GuardedConnect(mOkButton, &QPushButton::clicked, this, [this] { ok(); });
    GuardedConnect(mCancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    GuardedConnect(mHelpButton, &QPushButton::clicked, this, [this] { help(); });
    GuardedConnect(mExtrasButton, &QPushButton::toggled, this, [this](bool on) { setShowExtras(on); });
    // activated fires for a choice made by the user, not for setCurrentIndex. Code that picks the
    // type through selectConnectionType must therefore refresh the controls that depend on it by
    // itself.
    GuardedConnect(mConnectUsingPopUpButton, &QComboBox::activated, this, [this](int) { connectUsing(); });
    if (mMakeShortcutItem != nullptr)
        GuardedConnect(mMakeShortcutItem, &QAction::triggered, this, [this] { makeShortcut(); });
    for (QLineEdit* field : {static_cast<QLineEdit*>(mHostnameTextField), static_cast<QLineEdit*>(mUsernameTextField),
                             static_cast<QLineEdit*>(mPasswordTextField), static_cast<QLineEdit*>(mFolderTextField),
                             static_cast<QLineEdit*>(mPortTextField), static_cast<QLineEdit*>(mRetryTextField)}) {
        // textChanged also fires when the program calls setText, which is why setFieldText raises
        // mSettingFields around its change. A plain setText on one of these fields would count as
        // typing and mark the dialog dirty.
        GuardedConnect(field, &QLineEdit::textChanged, this, [this, field] { controlTextDidChange(field); });
        GuardedConnect(field, &QLineEdit::editingFinished, this, [this] { controlTextDidEndEditing(); });
    }
}

void ConnectWindowController::windowDidLoad()
{
    if (mForMirrorWindow) mFolderLabelTextField->setText(QString::fromStdString(LocalizedStringForKey("Folder:")));
    // The handler holds the dialog weakly, so a late call after the dialog is gone does nothing; a
    // null shortcut is ignored as well.
    const auto handler = [self = QPointer<ConnectWindowController>(this)](const ShortcutPtr& shortcut, bool edit) {
        if (self && shortcut) self->shortcutChosen(shortcut, edit);
    };
    mRecentConnectionsMenuController =
        RecentConnectionsMenuController::controllerWithMenu(*mRecentConnectionsMenu, 0, false, handler);
    // The button stands for the pop-up's title item; the make-shortcut
    // command is the one item kept before the shortcuts.
    mShortcutsMenuController = ShortcutsMenuController::controllerWithMenu(
        *mShortcutsMenu, nullptr, mForMirrorWindow ? 0 : 1, false, handler);
    // The fields are still empty here, so these calls set the starting look of the controls; a
    // mirror sheet gets no seeding from its factory to do it later.
    updateOKButton();
    updatePortPlaceholder();
    updateEncryptionCheckbox();
    updateShortcutsPopUpButton();
    // Seeding before the sheet shows sets the area at once; an animation
    // then would hand the focus back to the field that had it before the
    // seeding chose another.
    mExtrasView->bindTo(this, "showExtras", false);
}

// Only the first show switches the extras area to animated changes; mExtrasAnimated makes later
// shows leave the binding alone. The unanimated connection from windowDidLoad is dropped before
// the new one is made, so that one change is not followed twice.
void ConnectWindowController::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (mExtrasAnimated) return;
    mExtrasAnimated = true;
    QObject::disconnect(this, &ConnectWindowController::showExtrasChanged, mExtrasView, nullptr);
    mExtrasView->bindTo(this, "showExtras", true);
}

void ConnectWindowController::setShowExtras(bool show)
{
    // setChecked emits toggled, which calls this method again before it returns. For example,
    // setShowExtras(true) while collapsed checks the button; the inner call finds the button
    // right, sets mShowExtras and emits showExtrasChanged; the outer call then sees equal values
    // and returns. The signal thus goes out once.
    if (mExtrasButton->isChecked() != show) mExtrasButton->setChecked(show);
    if (mShowExtras == show) return;
    mShowExtras = show;
    emit showExtrasChanged();
}

// ---- Actions ----

void ConnectWindowController::ok()
{
    // The field typed last may still be in editing (OK pressed at once, or
    // text set by a screen reader): the keyring is asked for the server,
    // user, port and type as they stand, whatever order they were typed in.
    updatePasswordFromKeychain(false);
    // The spec is taken once, after the keyring fill, and the password stored below comes from
    // this same spec. The opener does not get it from here but reads the fields again after the
    // sheet ends.
    const ItemAccessSpecPtr spec = itemSpecIncludingPassword(true);
    if (!spec) {
        // The type may have changed since OK was last judged: say why the
        // fields form no location and stay open.
        reportOnSheet(AccessSpecFromFields(fields(true), true).refusal);
        updateOKButton();
        return;
    }
    const RemoteItemSpecConstPtr location = spec->GetRemoteItemSpec();
    // finish may run right away or only after the keyring alert is dismissed, so it checks that
    // the dialog still exists. Everything it saves comes before done(1), which tells the opener
    // that the sheet is over.
    const auto finish = [self = QPointer<ConnectWindowController>(this)] {
        if (!self) return;
        if (self->mNameOfNewShortcut) {
            try {
                self->saveShortcut();
            } catch (...) {
                // A shortcut that cannot be saved is only logged; the sheet still ends with 1 and
                // the connection goes ahead.
                LogCurrentException();
            }
        }
        // A type without a preference code leaves the stored default alone, and an unchanged value
        // is not written again.
        if (const std::optional<uint32_t> code = PreferenceCodeForConnectionType(self->selectedConnectionType());
            code && DefaultConnectionType.Get() != *code)
            DefaultConnectionType.Set(*code);
        if (self->mRememberCollapsedState && NewConnectionExpanded.Get() != self->mShowExtras)
            NewConnectionExpanded.Set(self->mShowExtras);
        self->done(1);
    };
    const std::optional<std::string> password = location->GetPassword();
    // An absent or empty password is not stored even with the box checked.
    if (password && !password->empty() && mAddToKeychainCheckbox->isChecked()) {
        try {
            storePasswordInKeychain(*location);
        } catch (...) {
            // Told on the sheet; the connection goes ahead once it is read.
            LogCurrentException();
            const ErrorDescription description = DescribeCurrentException();
            ErrorAlertSheet(ToWindowRef(this),
                            LocalizedString("The password could not be added to the keyring",
                                            "New Connection dialog: keychain store failure"),
                            description.message, std::nullopt, Guarded(finish));
            // finish now belongs to the alert and runs when it is closed; going on to the call
            // below would end the sheet under the alert.
            return;
        }
    }
    finish();
}

void ConnectWindowController::cancel() { done(0); }

void ConnectWindowController::done(int code)
{
    // Set before QDialog::done, because hiding the dialog takes the focus from the current field
    // and that field then reports the end of editing. controlTextDidEndEditing sees the flag and
    // leaves the fields as they are for the opener to read.
    mEnded = true;
    QDialog::done(code);
}

void ConnectWindowController::help()
{
    LudraController::sharedController().displayHelpAnchor(QStringLiteral("Windows:NewConnectionDialogIntro"));
}

void ConnectWindowController::connectUsing()
{
    // Runs after the new type is already current, so each of these updates reads the new
    // selection.
    updateEncryptionCheckbox();
    updatePortPlaceholder();
    updatePasswordFromKeychain(false);
    // The host rule depends on the type.
    updateOKButton();
}

void ConnectWindowController::setFieldText(QLineEdit* field, const QString& text)
{
    // The former value is put back instead of a plain false. If a call happens while an outer one
    // is filling fields, the inner one finds true and restores true, so the rest of the outer fill
    // is still not taken for typing.
    const bool own = std::exchange(mSettingFields, true);
    field->setText(text);
    mSettingFields = own;
}

void ConnectWindowController::controlTextDidChange(QLineEdit* field)
{
    // Only what someone else types (a person, or a screen reader's edit)
    // changes the dialog; the controller's own filling does not.
    if (mSettingFields) return;
    if (field != mHostnameTextField) {
        // Whatever field changed may be what made OK refuse (a port of 0):
        // OK and its message follow every field.
        updateOKButton();
    } else {
        // An address being typed is split when its editing ends, not at
        // each key: its first letters would already parse as a host, and
        // the rest would be typed onto that. Until then OK judges it whole.
        const bool splitting = std::exchange(mSplittingHost, true);
        // While mSplittingHost is set, seedWithURLInHostname returns at once, so nothing reached
        // from here can rewrite the host field under the user's cursor.
        updateOKButton();
        // A whole address may fail the test for a plain host name and yet be a valid entry, so OK
        // is enabled if the text parses as an address. The parsed location is only a yes or no
        // here; its parts reach the fields when editing ends.
        if (!mOkButton->isEnabled() && RemoteItemSpec::FromURL(EscapeTypedAddress(hostTrimmed()), Utilities::TextEncodingList(
                                                                   Utilities::encodingUTF8), nullptr, {}))
            mOkButton->setEnabled(true);
        mSplittingHost = splitting;
    }
    // Reached only for edits the controller did not make through setFieldText, so filling the form
    // that way does not mark it dirty.
    mDirty = true;
}

void ConnectWindowController::controlTextDidEndEditing()
{
    // A field loses the focus also as the sheet goes: nothing to fill then.
    if (mEnded) return;
    // All six text fields lead here, not just the host: the user name and port also decide which
    // password the keyring is asked for. The argument false leaves the fill unforced.
    updatePasswordFromKeychain(false);
    seedWithURLInHostname();
}

// ---- Small pieces ----

void ConnectWindowController::selectConnectionType(int tag)
{
    const int index = mConnectUsingPopUpButton->findData(tag);
    // findData gives -1 for a tag that no row carries; the current choice then stays, where
    // setCurrentIndex(-1) would clear it.
    if (index >= 0) mConnectUsingPopUpButton->setCurrentIndex(index);
}

int ConnectWindowController::selectedConnectionType() const
{
    // With no current row this would be 0, the value of an empty variant. buildFields rules that
    // out at the start, since the first item added to an empty combo box becomes the current one.
    return mConnectUsingPopUpButton->currentData().toInt();
}

void ConnectWindowController::selectWholeText(QLineEdit* field)
{
    // The selection is made after the focus has moved, so it is the last word on the field's
    // cursor and the next key typed replaces the whole text.
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

void ConnectWindowController::reportOnSheet(const std::string& message)
{
    mMessageLabel->setText(FromUTF8(message));
    // Screen readers read the message with the label's name.
    mMessageLabel->setAccessibleDescription(FromUTF8(message));
    // An empty message clears the label and hides it, so passing one is the way to take an old
    // message down. The layout keeps the dialog at its size hint, so the sheet grows and shrinks
    // with the label.
    mMessageLabel->setVisible(!message.empty());
}

// Outer blanks are dropped, so a host field holding only spaces counts as empty.
std::string ConnectWindowController::hostTrimmed() const { return ToUTF8(mHostnameTextField->text().trimmed()); }

std::string ConnectWindowController::userTrimmed() const { return ToUTF8(mUsernameTextField->text().trimmed()); }

// Takes a snapshot of the form as UTF-8 text; port and retry stay strings here, not yet turned
// into numbers. Later edits do not show in a snapshot already taken, so callers ask for a new one
// each time.
ConnectionFields ConnectWindowController::fields(bool includePassword)
{
    ConnectionFields fields;
    fields.host = hostTrimmed();
    fields.user = userTrimmed();
    // The password is copied untrimmed, unlike host and user, since blanks may belong to it. When
    // it is not wanted, the member is left as ConnectionFields initializes it.
    if (includePassword) fields.password = ToUTF8(mPasswordTextField->text());
    fields.folder = ToUTF8(mFolderTextField->text());
    fields.port = ToUTF8(mPortTextField->text());
    fields.retry = ToUTF8(mRetryTextField->text());
    fields.connectionType = selectedConnectionType();
    fields.encryption = mEnableEncryptionCheckbox->isChecked();
    return fields;
}
