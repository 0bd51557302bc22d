// The connect window: what its fields make of ports, blanks and hosts
// under each connection type, the connection type it starts from and
// stores, addresses pasted into any field or typed into the host field, the
// password filled from and stored in the keychain, the failed-login
// focus, and Make Shortcut into the default shortcuts list.
#include "engine/window/current_window.h"
#include "model/protocol.h"
#include "model/remote_item_spec.h"
#include "platform/desktop_fixture.h"
#include "platform/user_defaults.h"
#include "prefs/preferences_table.h"
#include "shortcuts/plistlib_reading.h"
#include "shortcuts/user_shortcut_list.h"
#include "support/test_home.h"
#include "system/alias.h"
#include "ui/connect_keychain.h"
#include "ui/connect/connect_window_controller.h"
#include "ui/connection_types.h"
#include "ui/shortcuts/bookmark_window.h"
#include "ui/shortcuts/default_shortcuts_window.h"
#include "ui/text_formatters.h"
#include "../ui_test_support.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QPushButton>
#include <QInputMethodEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;
using namespace shortcut_fixtures;
using test_support::DesktopFixture;

namespace {

// Text files have an application; ".qqq" names have none.
const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new DesktopFixture(
    {{"org.example.Editor.desktop",
      "[Desktop Entry]\nType=Application\nName=Editor\nExec=@RECORD@ editor %F\nMimeType=text/plain;\n"}},
    "[Default Applications]\ntext/plain=org.example.Editor.desktop\n"));

// Counts lookups and keeps what was stored, in memory.
class CountingKeychain : public ConnectKeychain {
public:
    // One stored password. The first four members together are its key, and a lookup has to match
    // all of them exactly, so the host is compared with regard to case.
    struct Item {
        std::string host, user;
        uint16_t port;
        uint32_t protocol;
        std::string password;
    };
    boost::optional<std::string> FindPassword(const std::string& host, const std::string& user, uint16_t port,
                                              uint32_t protocol) override
    {
        // Counted before the failure check, so a lookup that throws still shows in the count.
        ++(*lookups);
        if (*failLookups) throw OSError(-25293);
        for (const Item& item : *items)
            if (item.host == host && item.user == user && item.port == port && item.protocol == protocol)
                return item.password;
        return boost::none;
    }
    void StorePassword(const std::string& host, const std::string& user, uint16_t port, uint32_t protocol,
                       const std::string& password) override
    {
        // Thrown before anything is added, so a failed store leaves the items as they were.
        if (*failStores) throw OSError(-25293);
        // Appends even when the key is already there, so the number of items is the number of
        // successful stores plus what a test put in itself.
        items->push_back({host, user, port, protocol, password});
    }
    // Held through shared pointers because the fixture gives the keychain away when it installs
    // it. Its copies of these pointers still reach the same values, so a test can switch failures
    // on and read the counts while the sheet uses the object.
    std::shared_ptr<int> lookups = std::make_shared<int>(0);
    std::shared_ptr<bool> failLookups = std::make_shared<bool>(false);
    std::shared_ptr<bool> failStores = std::make_shared<bool>(false);
    std::shared_ptr<std::vector<Item>> items = std::make_shared<std::vector<Item>>();
};

// Protocol codes as the keychain items carry them: four ASCII characters packed with the first in
// the highest byte, so 0x66 is the 'f' and the closing 0x20 a space.
constexpr uint32_t kFTPCode = 0x66747020;   // 'ftp '
constexpr uint32_t kSSHCode = 0x73736820;   // 'ssh '

fs::path ShortcutsDomainFile()
{
    return platform::UserDefaultsFolder() / (std::string(kShortcutsDomain) + ".plist");
}

fs::path ApplicationDomainFile()
{
    return platform::UserDefaultsFolder() / (std::string(platform::kApplicationDomain) + ".plist");
}

// Gives each test a blank transfer sheet over an in-memory keychain and an empty shortcuts list.
// The helpers act on whatever sheet points to at the moment, so a test may replace the sheet
// halfway and go on using them.
class ConnectWindowTest : public ::testing::Test, public ui_test::WithApplication {
protected:
    void SetUp() override
    {
        auto keychain = std::make_unique<CountingKeychain>();
        // The handles are copied while the keychain is still at hand; after the move below the
        // unique_ptr is empty.
        lookups = keychain->lookups;
        failLookups = keychain->failLookups;
        failStores = keychain->failStores;
        items = keychain->items;
        InstallConnectKeychain(std::move(keychain));
        InstallShortcutWindows();
        // These preferences are globals that outlive a test. They are set again before the sheet
        // is built, because a sheet takes its starting values when it is created and a default
        // shortcut left by another test would fill its fields.
        DefaultShortcutsFile.Set(Utilities::Alias());
        DefaultShortcut.Set(std::string());
        PlistlibWrite(ShortcutsDomainFile(),
                      "{'Shortcuts v2': {'Preferences': {'Default': False}, 'Shortcuts': {'Name': '', 'Shortcuts': "
                      "[]}}}",
                      false);
        platform::UserDefaults::ResetAllForTesting();
        ASSERT_EQ(ReloadDefaultShortcuts(GetDefaultShortcutsWindow()), 0);
        // A sheet built under this code starts as FTP, which the tests that never call ChooseType
        // depend on, such as the keychain test that expects port 21.
        DefaultConnectionType.Set(0x43545821);
        sheet = ConnectWindowController::transferWindowSheet(nullptr);
    }
    void TearDown() override
    {
        // The sheet has no parent that would delete it. It goes before its keychain is replaced,
        // so no sheet is left alive without the keychain it was used with.
        delete sheet;
        InstallConnectKeychain(nullptr);
    }

    template <class T = QLineEdit>
    T* Field(const char* name)
    {
        // Looked up by object name and by type, so T must be the widget's class or a base of it. A
        // missing field is reported under its name, and null is still returned.
        T* field = sheet->findChild<T*>(name);
        EXPECT_NE(field, nullptr) << name;
        return field;
    }
    QLineEdit* Host() { return Field("hostnameTextField"); }
    QLineEdit* User() { return Field("usernameTextField"); }
    QLineEdit* Password() { return Field("passwordTextField"); }
    QLineEdit* Folder() { return Field("folderTextField"); }
    QLineEdit* Port() { return Field("portTextField"); }
    QLineEdit* Retry() { return Field("retryTextField"); }
    QPushButton* OK() { return Field<QPushButton>("okButton"); }
    QCheckBox* Encryption() { return Field<QCheckBox>("enableEncryptionCheckbox"); }
    QCheckBox* AddToKeychain() { return Field<QCheckBox>("addToKeychainCheckbox"); }

    // As a person chooses a type in the pop-up.
    void ChooseType(int tag)
    {
        auto* popUp = Field<QComboBox>("connectUsingPopUpButton");
        // The row is found by the tag stored with it, so the tests don't depend on the order of
        // the pop-up.
        popUp->setCurrentIndex(popUp->findData(tag));
        // QComboBox emits activated only for a choice by the user, not for setCurrentIndex, so it
        // is sent by hand to reach what listens for a person's choice.
        emit popUp->activated(popUp->currentIndex());
    }
    // As a person types into a field and then leaves it.
    void TypeInto(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        // Selecting everything lets the first key replace the old text. An empty text sends no key
        // at all and would therefore leave the old content in place; use clear for that.
        field->selectAll();
        QTest::keyClicks(field, text);
        // QLineEdit emits this on Return or when it loses the focus. The keys above do neither, so
        // the signal is sent by hand.
        emit field->editingFinished();
    }
    // Pastes through the key sequence, so the field's own key handling sees it. Unlike TypeInto it
    // selects nothing first and sends no editingFinished: the text goes in at the cursor, or over
    // whatever the test has selected.
    void PasteInto(QLineEdit* field, const QString& text)
    {
        QGuiApplication::clipboard()->setText(text);
        field->setFocus();
        QTest::keySequence(field, QKeySequence::Paste);
    }
    // Builds the location afresh from the fields at each call, so two calls around an edit can
    // differ. It is null when the sheet refuses the fields, and with false the password is left
    // out.
    RemoteItemSpecConstPtr Location(bool password = true)
    {
        const ItemAccessSpecPtr spec = sheet->itemSpecIncludingPassword(password);
        return spec ? spec->GetRemoteItemSpec() : nullptr;
    }

    // Owned by the fixture. A test that deletes it has to assign a new one before it ends, or
    // TearDown would delete the same sheet twice.
    ConnectWindowController* sheet = nullptr;
    std::shared_ptr<int> lookups;
    std::shared_ptr<bool> failLookups, failStores;
    std::shared_ptr<std::vector<CountingKeychain::Item>> items;
};

// Tab and Shift+Tab go down and up the rows as they show, through the
// keyring check box below the password.
TEST_F(ConnectWindowTest, TabGoesDownTheRowsThroughTheKeyringCheckBox)
{
    sheet->show();
    sheet->activateWindow();
    // QApplication::focusWidget is null unless a window of the application is active, and the key
    // clicks below are sent to whatever it returns.
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    QWidget* popUp = Field<QComboBox>("connectUsingPopUpButton");
    const std::vector<QWidget*> down = {Host(), User(), Password(), AddToKeychain(), popUp};
    down.front()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return down.front()->hasFocus(); }));
    for (size_t i = 1; i < down.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), down[i]) << "Tab to " << down[i]->objectName().toStdString();
    }
    // Starts on the pop-up, where the first loop ended. With five widgets i runs from 4 to 1, and
    // the expected ones are down[3] back to down[0].
    for (size_t i = down.size() - 1; i > 0; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), down[i - 1])
            << "Shift+Tab to " << down[i - 1]->objectName().toStdString();
    }
}

TEST_F(ConnectWindowTest, ABlankPortIsTheTypesDefaultAndNoOtherPortTakesATypedOnesPlace)
{
    struct Case {
        int tag;
        uint16_t port;
    };
    for (const Case& type : {Case{connectUsing_FTP, 21}, Case{connectUsing_SFTP, 22}, Case{connectUsing_FTPS, 21}}) {
        SCOPED_TRACE("type " + std::to_string(type.tag));
        ChooseType(type.tag);
        EXPECT_EQ(Port()->placeholderText(), QString::number(type.port));
        Host()->setText("h.example");
        // From the second round on the field still holds the 2121 set at the end of the round
        // before, which would hide the default.
        Port()->clear();
        ASSERT_TRUE(Location());
        EXPECT_EQ(Location()->GetPort(), type.port);
        // Text that no key press can enter (a stored or seeded value) is
        // no port either: no location rather than the default.
        for (const char* text : {"0", "65536", "70000", "-1", "abc", "21x"}) {
            // A port is 16 bits wide, so a careless narrowing would turn 65536 into 0 and 70000
            // into 4464; the location has to be refused before that can happen.
            SCOPED_TRACE(text);
            Port()->setText(text);
            EXPECT_FALSE(Location());
        }
        Port()->setText("2121");
        EXPECT_EQ(Location()->GetPort(), 2121);
    }
}

TEST_F(ConnectWindowTest, TheKeysOfAPortAbove65535AreRefusedAndOKWithoutAPortConnectsNowhere)
{
    sheet->show();
    int beeps = 0;
    // The hook is global and captures a local variable, so it has to be replaced before this test
    // returns, as its last line does.
    SetFormatterBeep([&] { ++beeps; });
    TypeInto(Host(), "127.0.0.1");
    TypeInto(User(), "someone");
    TypeInto(Password(), "secret");
    sheet->setShowExtras(true);
    // The fifth digit of 70000 and letters do not go in.
    TypeInto(Port(), "7a0000");
    // Of "7a0000" the 7 goes in, the a is refused with a beep, three zeros make 7000, and the last
    // zero would make 70000 and is refused with the second beep.
    EXPECT_EQ(Port()->text(), "7000");
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(Location()->GetPort(), 7000);
    TypeInto(Port(), "65535");
    EXPECT_EQ(Port()->text(), "65535");
    // A lone 0 may be typed on the way to a port, but OK takes no sheet
    // away with it: nothing goes to port 21 or any other.
    TypeInto(Port(), "0");
    EXPECT_EQ(Port()->text(), "0");
    // QDialog emits finished whenever it ends, by OK or by Cancel, so a count of zero shows that
    // the sheet is still open.
    QSignalSpy finished(sheet, &QDialog::finished);
    QTest::mouseClick(OK(), Qt::LeftButton);
    EXPECT_EQ(finished.count(), 0);
    auto* message = Field<QLabel>("messageLabel");
    EXPECT_FALSE(message->isHidden());
    EXPECT_EQ(message->text(), "The port must be a number from 1 to 65535.");
    SetFormatterBeep({});
}

// Port 0 greys OK and says why; the port's own correction (or its
// blanking, which stands for the type's default) enables OK again and takes
// the message away, while an edit elsewhere leaves the refusal as it holds.
TEST_F(ConnectWindowTest, OKAndItsMessageFollowTheCorrectedPort)
{
    sheet->show();
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    sheet->setShowExtras(true);
    TypeInto(Host(), "127.0.0.1");
    TypeInto(User(), "someone");
    auto* message = Field<QLabel>("messageLabel");
    // The empty string is the blanking case: no key is typed after the Backspace, and the field
    // stays empty. In that round the typed 0 first replaces the 2121 of the round before.
    for (const QString& corrected : {QString("2121"), QString()}) {
        SCOPED_TRACE(corrected.toStdString());
        TypeInto(Port(), "0");
        QTest::mouseClick(OK(), Qt::LeftButton);
        ASSERT_FALSE(OK()->isEnabled());
        ASSERT_FALSE(message->isHidden());
        EXPECT_EQ(message->text(), "The port must be a number from 1 to 65535.");
        TypeInto(User(), "someone else");
        EXPECT_FALSE(OK()->isEnabled());
        EXPECT_FALSE(message->isHidden());
        Port()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        // Removes the lone 0. These keys are not followed by an editingFinished sent by hand,
        // unlike those of TypeInto, so OK and the message have to follow the typing itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTest::keyClicks(QApplication::focusWidget(), corrected);
        EXPECT_EQ(Port()->text(), corrected);
        EXPECT_TRUE(OK()->isEnabled());
        EXPECT_TRUE(message->isHidden());
    }
}

TEST_F(ConnectWindowTest, HostAndUserAreTrimmedTheFolderAndPasswordAreNot)
{
    Host()->setText("  h.example\n");
    User()->setText("\tkim ");
    // Blanks can be a real part of a folder name or a password, so cutting them off would name
    // another folder or send another password. In a host or user name they are taken for slips of
    // copying.
    Folder()->setText(" /pub/a b ");
    Password()->setText("  ");
    const RemoteItemSpecConstPtr location = Location();
    ASSERT_TRUE(location);
    EXPECT_EQ(location->GetHost(), "h.example");
    EXPECT_EQ(location->GetUser(), "kim");
    EXPECT_EQ(location->GetPath(), " /pub/a b ");
    EXPECT_EQ(location->GetPassword(), std::optional<std::string>("  "));
    EXPECT_EQ(Location(false)->GetPassword(), std::nullopt);
    Password()->clear();
    EXPECT_EQ(Location()->GetPassword(), std::nullopt) << "an empty field is no password, not an empty one";
    Retry()->setText("3");
    // The retry count belongs to the session options and not to the remote item, so the test asks
    // for the whole access spec instead of calling Location.
    EXPECT_EQ(sheet->itemSpecIncludingPassword(true)->GetSessionOptions().GetRetryCount(), 3u);
}

TEST_F(ConnectWindowTest, TypesGiveTheirProtocolSecurityAndEncryptionCheckbox)
{
    Host()->setText("h.example");
    struct Case {
        int tag;
        // Compared by address: each protocol is one shared object, so the same pointer means the
        // same protocol.
        const IProtocol* protocol;
        bool checkboxEnabled, checkboxOn;
        SecurityOptions::AuthenticationType authentication;
        SecurityOptions::ProtectionType protection;
    };
    // The check box is open to change only for FTPS. For the other two it is locked and merely
    // shows what the type brings: off for FTP, on for SFTP.
    const std::vector<Case> cases{
        {connectUsing_FTP, &IProtocol::FTP, false, false, SecurityOptions::auth_Plain, SecurityOptions::prot_Clear},
        {connectUsing_SFTP, &IProtocol::SFTP, false, true, SecurityOptions::auth_SSH, SecurityOptions::prot_SSH},
        {connectUsing_FTPS, &IProtocol::FTPS, true, true, SecurityOptions::auth_TLS, SecurityOptions::prot_Private},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        ChooseType(c.tag);
        EXPECT_EQ(Encryption()->isEnabled(), c.checkboxEnabled);
        EXPECT_EQ(Encryption()->isChecked(), c.checkboxOn);
        const RemoteItemSpecConstPtr location = Location();
        EXPECT_EQ(location->GetProtocol(), c.protocol);
        EXPECT_EQ(location->GetSecurityOptions()->GetAuthType(), c.authentication);
        EXPECT_EQ(location->GetSecurityOptions()->GetProtectionType(), c.protection);
    }
    // The loop ended on FTPS, the one type whose box can be changed. Turning it off there takes
    // the protection from private to clear.
    Encryption()->setChecked(false);
    EXPECT_EQ(Location()->GetSecurityOptions()->GetProtectionType(), SecurityOptions::prot_Clear);
}

TEST_F(ConnectWindowTest, AHostOnlyTheLenientFTPRuleTakesDisablesOKOnceSFTPIsChosenAndOKStaysOpen)
{
    // The comma is what separates the two rules: FTP accepts this host, and SFTP refuses it.
    TypeInto(Host(), "files,example.com");
    EXPECT_TRUE(OK()->isEnabled());
    ChooseType(connectUsing_SFTP);
    EXPECT_FALSE(OK()->isEnabled()) << "changing the type judges OK again";
    EXPECT_FALSE(sheet->itemSpecIncludingPassword(true));
    QSignalSpy finished(sheet, &QDialog::finished);
    // Called directly, because a disabled button takes no clicks. The slot has to refuse by itself
    // and not rely on the button's state.
    sheet->ok();
    EXPECT_EQ(finished.count(), 0) << "no sheet ends with OK and no location";
    auto* message = Field<QLabel>("messageLabel");
    EXPECT_FALSE(message->isHidden());
    EXPECT_FALSE(message->text().isEmpty());
    // The host has not been touched since it was refused, so going back to FTP alone has to enable
    // OK and take the message away.
    ChooseType(connectUsing_FTP);
    EXPECT_TRUE(OK()->isEnabled());
    EXPECT_TRUE(message->isHidden());
}

TEST_F(ConnectWindowTest, TheStartingTypeComesFromThePreferenceAndOKStoresTheChosenOne)
{
    // Written to the file and not through Set, so the test covers the way from disk to sheet. The
    // two calls after it drop the values in memory, and only a sheet created after them starts
    // from the new code.
    PlistlibWrite(ApplicationDomainFile(), "{'DefaultConnectionType': 0x53534821}", false);
    platform::UserDefaults::ResetAllForTesting();
    DefaultConnectionType.Forget();
    delete sheet;
    sheet = ConnectWindowController::transferWindowSheet(nullptr);
    EXPECT_EQ(sheet->selectedConnectionType(), connectUsing_SFTP);
    EXPECT_EQ(sheet->focusWidget(), Host()) << "a blank sheet starts in the host field";

    ChooseType(connectUsing_FTPS);
    Host()->setText("h.example");
    QSignalSpy finished(sheet, &QDialog::finished);
    sheet->ok();
    ASSERT_EQ(finished.count(), 1);
    // The result 1 is QDialog::Accepted, so the sheet ended by OK and not by Cancel.
    EXPECT_EQ(finished.at(0).at(0).toInt(), 1);
    SaveAllPreferences();
    ASSERT_FALSE(platform::UserDefaults::Domain(platform::kApplicationDomain).synchronize());
    // The reading prints the number in decimal with a line end: 1414288161 is 0x544C5321.
    EXPECT_EQ(PlistlibReading(ApplicationDomainFile(), "DefaultConnectionType"), "1414288161\n");  // 'TLS!'

    // An unknown code starts from FTP.
    PlistlibWrite(ApplicationDomainFile(), "{'DefaultConnectionType': 7}", false);
    platform::UserDefaults::ResetAllForTesting();
    DefaultConnectionType.Forget();
    delete sheet;
    sheet = ConnectWindowController::transferWindowSheet(nullptr);
    EXPECT_EQ(sheet->selectedConnectionType(), connectUsing_FTP);
}

TEST_F(ConnectWindowTest, PastedAddressesReplaceTheDialogFromAnyField)
{
    // The field the address is pasted into, the pasted text, and the folder expected afterwards.
    struct Case {
        const char* field;
        QString text;
        std::string folder;
    };
    // The slash after the port only separates, so "/pub/" in the address becomes "pub/" in the
    // field; an absolute folder has its own slash encoded, and "/%2Fpub/" becomes "/pub/". With
    // ".qqq" no application is known and the whole path stays. A line end copied along with the
    // address is dropped.
    const std::vector<Case> cases{
        // A file whose extension has an application seeds its folder.
        {"usernameTextField", "sftp://u@127.0.0.1:2222/pub/a.txt", "pub/"},
        {"portTextField", "sftp://u@127.0.0.1:2222/pub/a.qqq\n", "pub/a.qqq"},
        {"folderTextField", "sftp://u@127.0.0.1:2222/pub/a.txt\r\n", "pub/"},
        {"hostnameTextField", "sftp://u@127.0.0.1:2222/%2Fpub/", "/pub/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Every round starts from values that no case expects, so a paste that does nothing cannot
        // pass on what the round before left.
        Host()->setText("old.example");
        User()->setText("old");
        Password()->setText("typed");
        Retry()->setText("4");
        PasteInto(Field(c.field), c.text);
        EXPECT_EQ(Host()->text(), "127.0.0.1");
        EXPECT_EQ(User()->text(), "u");
        EXPECT_EQ(Port()->text(), "2222");
        EXPECT_EQ(Folder()->text().toStdString(), c.folder);
        EXPECT_EQ(Password()->text(), "") << "an address without a password empties the field";
        // Pasting replaces the whole dialog, so the 4 is emptied although an address says nothing
        // about retries.
        EXPECT_EQ(Retry()->text(), "");
        EXPECT_EQ(sheet->selectedConnectionType(), connectUsing_SFTP);
        EXPECT_TRUE(sheet->showExtras());
    }
    // Text that is no address pastes as text.
    User()->clear();
    PasteInto(User(), "just words");
    EXPECT_EQ(User()->text(), "just words");
    EXPECT_EQ(Host()->text(), "127.0.0.1");
    // So do the context menu's Paste and Shift+Insert.
    QGuiApplication::clipboard()->setText("ftp://x.example/");
    User()->setFocus();
    QTest::keyClick(User(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(Host()->text(), "x.example");
    EXPECT_EQ(sheet->selectedConnectionType(), connectUsing_FTP);
}

TEST_F(ConnectWindowTest, ATypedAddressIsSplitKeepingWhatItLacks)
{
    User()->setText("kim");
    Folder()->setText("/typed/");
    Port()->setText("2100");
    Password()->setText("secret");
    // This address has only a type and a host. Typed into the host field, it changes those two and
    // leaves the other four fields alone, whereas a pasted address would have emptied the
    // password.
    TypeInto(Host(), "sftp://h.example");
    EXPECT_EQ(Host()->text(), "h.example");
    EXPECT_EQ(sheet->selectedConnectionType(), connectUsing_SFTP);
    EXPECT_EQ(User()->text(), "kim");
    EXPECT_EQ(Folder()->text(), "/typed/");
    EXPECT_EQ(Port()->text(), "2100");
    EXPECT_EQ(Password()->text(), "secret");

    // What the address has replaces what was typed.
    TypeInto(Host(), "ftp://bob@g.example:2121/pub/");
    EXPECT_EQ(Host()->text(), "g.example");
    EXPECT_EQ(User()->text(), "bob");
    EXPECT_EQ(Folder()->text(), "pub/");
    EXPECT_EQ(Port()->text(), "2121");
    EXPECT_EQ(sheet->selectedConnectionType(), connectUsing_FTP);

    // A plain host name stays as typed, and so does the chosen type.
    ChooseType(connectUsing_SFTP);
    // Without a scheme there is nothing to split and nothing that names a type, so SFTP stays
    // although the address before it had set FTP.
    TypeInto(Host(), "plain.example");
    EXPECT_EQ(Host()->text(), "plain.example");
    EXPECT_EQ(sheet->selectedConnectionType(), connectUsing_SFTP);
}

// Letters beyond ASCII and spaces, typed (through the input method, as
// letters beyond ASCII arrive) or pasted as they stand.
TEST_F(ConnectWindowTest, AddressesAreTakenAsTyped)
{
    Host()->setFocus();
    Host()->selectAll();
    QInputMethodEvent typing;
    // The literal is broken before the "e" because a hex escape takes in every hex digit that
    // follows it; unbroken, \x9f and the e would be read as one longer escape.
    typing.setCommitString(QString::fromUtf8("ftp://J\xc3\xbcrgen M@g.example/Gr\xc3\xbc\xc3\x9f" "e \xc3\xbc/"));
    QApplication::sendEvent(Host(), &typing);
    emit Host()->editingFinished();
    EXPECT_EQ(Host()->text(), "g.example");
    // The blank inside the user name is kept, although a blank is not allowed unencoded in a
    // strict URL.
    EXPECT_EQ(User()->text().toStdString(), "J\xc3\xbcrgen M");
    EXPECT_EQ(Folder()->text().toStdString(), "Gr\xc3\xbc\xc3\x9f" "e \xc3\xbc/");
    PasteInto(User(), QString::fromUtf8("sftp://u@h.example/\xe6\x97\xa5\xe6\x9c\xac/a b.qqq"));
    EXPECT_EQ(Host()->text(), "h.example");
    EXPECT_EQ(User()->text(), "u");
    EXPECT_EQ(Folder()->text().toStdString(), "\xe6\x97\xa5\xe6\x9c\xac/a b.qqq");
    EXPECT_EQ(sheet->selectedConnectionType(), connectUsing_SFTP);
}

TEST_F(ConnectWindowTest, LocationsSeedTheirFolderOrTheFolderOfTheirFile)
{
    struct Case {
        const char* url;
        // What is known about the item's kind. Indeterminate means that nobody has found out yet,
        // which is when the extension has to decide.
        boost::logic::tribool folder, file;
        std::string seeded;
    };
    using boost::logic::indeterminate;
    // A known file seeds its folder whatever its extension, and a known folder is kept whole even
    // when it is called a.txt. Between the two, a.txt counts as a file because its type has an
    // application, while a.qqq and notes have none and stay in the path.
    const std::vector<Case> cases{
        {"ftp://h.example/pub/a.qqq", false, true, "pub/"},
        {"ftp://h.example/pub/a.txt", false, indeterminate, "pub/"},
        {"ftp://h.example/pub/a.qqq", false, indeterminate, "pub/a.qqq"},
        {"ftp://h.example/pub/notes", indeterminate, indeterminate, "pub/notes"},
        {"ftp://h.example/pub/a.txt", true, false, "pub/a.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto location = RemoteItemSpec::FromURL(c.url, Utilities::TextEncodingList(Utilities::encodingUTF8), nullptr,
                                                {});
        ASSERT_TRUE(location);
        // Clears whatever kind was concluded from the URL, so that only what the case states is
        // known.
        location->GetInfoPtr()->SetKindUnknown();
        // Comparing a tribool with true gives indeterminate for an unknown value, and that counts
        // as false in an if. Only a definite true sets a kind, so the second, third and fourth
        // cases reach the sheet with the kind unknown.
        if (c.file == true) location->GetInfoPtr()->SetIsFile(true);
        if (c.folder == true) location->GetInfoPtr()->SetIsFolder(true);
        sheet->seedWithRemoteItem(location, false, true, true);
        EXPECT_EQ(Folder()->text().toStdString(), c.seeded);
        EXPECT_TRUE(sheet->showExtras());
    }
    // A server with the default port and no folder collapses the extras.
    sheet->seedWithAccessSpec(boost::make_shared<ItemAccessSpec>(
                                  RemoteItemSpec::FromURL("ftp://h.example", Utilities::TextEncodingList(
                                                                                 Utilities::encodingUTF8),
                                                          nullptr, {}),
                                  SessionOptions()),
                              false);
    EXPECT_FALSE(sheet->showExtras());
    // The default port is not written into the field; left blank, it stands for the default of the
    // type.
    EXPECT_EQ(Port()->text(), "");
}

TEST_F(ConnectWindowTest, AFailedLoginSelectsTheFieldToMend)
{
    auto spec = boost::make_shared<ItemAccessSpec>(
        RemoteItemSpec::FromURL("ftp://kim@h.example/pub/", Utilities::TextEncodingList(Utilities::encodingUTF8),
                                nullptr, {}),
        SessionOptions());
    struct Case {
        DomainError error;
        const char* focus;
    };
    for (const Case& c : {Case{DomainError(2, -30002), "usernameTextField"},
                          Case{DomainError(2, -30003), "passwordTextField"}, Case{DomainError(), "passwordTextField"}}) {
        SCOPED_TRACE(c.error.GetCode());
        // Moves the focus to a field that no case expects, so each round has to move it again.
        Host()->setFocus();
        sheet->seedWithAccessSpec(spec, false, c.error);
        EXPECT_EQ(sheet->focusWidget(), Field(c.focus));
        // All of the field's text is selected, so the next key replaces it. The address has no
        // password, so for that field both sides are empty.
        EXPECT_EQ(Field(c.focus)->selectedText(), Field(c.focus)->text());
    }
    // A disabled field cannot take the focus, so the error that selected the password above now
    // falls back to the user name.
    Password()->setEnabled(false);
    sheet->seedWithAccessSpec(spec, false, DomainError(2, -30003));
    EXPECT_EQ(sheet->focusWidget(), User());
}

TEST_F(ConnectWindowTest, TheKeychainFillsOnceForEachConnectionAndKeepsATypedPassword)
{
    // The two items share host and user and differ in port and protocol, so the password that
    // arrives tells which type was looked up.
    items->push_back({"h.example", "kim", 21, kFTPCode, "from-keychain"});
    items->push_back({"h.example", "kim", 22, kSSHCode, "ssh-keychain"});
    TypeInto(Host(), "h.example");
    EXPECT_EQ(*lookups, 0) << "no user, no lookup";
    TypeInto(User(), "kim");
    EXPECT_EQ(*lookups, 1);
    EXPECT_EQ(Password()->text(), "from-keychain");
    ASSERT_TRUE(sheet->keychainPasswordEnteredFor());
    EXPECT_TRUE(sheet->keychainPasswordEnteredFor()->matchesHost("h.example", "kim", 21, connectUsing_FTP));
    // Leaving a field without a change to it: the signal comes, but host, user, port and type are
    // those already looked up.
    emit Folder()->editingFinished();
    emit User()->editingFinished();
    EXPECT_EQ(*lookups, 1) << "the same connection is not looked up again";

    // The type is part of the connection: its protocol and default port.
    ChooseType(connectUsing_SFTP);
    EXPECT_EQ(*lookups, 2);
    EXPECT_EQ(Password()->text(), "ssh-keychain") << "a filled password gives way to the next fill";

    // A host differing in case is another connection; a typed password stays.
    TypeInto(Password(), "typed");
    EXPECT_EQ(*lookups, 2);
    TypeInto(Host(), "H.example");
    // No item matches the capital H, so the lookup finds nothing and the typed password has no
    // rival yet.
    EXPECT_EQ(*lookups, 3);
    items->push_back({"H.example", "kim", 22, kSSHCode, "other"});
    TypeInto(User(), " kim ");
    // With its blanks trimmed this is the same user, yet it is asked for again after the lookup
    // that found nothing. Now a matching item exists, and the typed password still wins over it.
    EXPECT_EQ(*lookups, 4);
    EXPECT_EQ(Password()->text(), "typed");

    // A failing keychain leaves fields and state alone.
    *failLookups = true;
    // Copied by value, so that the comparison below has the state from before the failure even if
    // the sheet changes its own.
    const auto before = *sheet->keychainPasswordEnteredFor();
    TypeInto(Host(), "z.example");
    EXPECT_EQ(*lookups, 5);
    EXPECT_EQ(Password()->text(), "typed");
    EXPECT_TRUE(sheet->keychainPasswordEnteredFor()->matchesHost(before.host, before.user, before.port,
                                                                 before.connectUsingTag));
}

// The keyring's password arrives whatever order the server, user name and
// port are typed in, and mending the server afterwards keeps what was typed
// in the password field.
TEST_F(ConnectWindowTest, TheKeyringFillsInAnyOrderAndAServerEditKeepsATypedPassword)
{
    // Only the full set of host, user and port 2121 matches. In the order host, user, port the
    // lookup after the user name would go to port 21 and find nothing, so the password can arrive
    // only once the port is known.
    items->push_back({"h.example", "kim", 2121, kFTPCode, "from-keyring"});
    // All six orders of three steps: 0 is the server, 1 the user name and 2 the port.
    const std::vector<std::vector<int>> orders = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const std::vector<int>& order : orders) {
        SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
        delete sheet;
        sheet = ConnectWindowController::transferWindowSheet(nullptr);
        sheet->setShowExtras(true);
        for (int which : order) {
            if (which == 0) TypeInto(Host(), "h.example");
            if (which == 1) TypeInto(User(), "kim");
            if (which == 2) TypeInto(Port(), "2121");
        }
        EXPECT_EQ(Password()->text(), "from-keyring");
    }

    // The port typed last, and OK pressed at once.
    delete sheet;
    sheet = ConnectWindowController::transferWindowSheet(nullptr);
    sheet->setShowExtras(true);
    sheet->show();
    TypeInto(Host(), "h.example");
    TypeInto(User(), "kim");
    Port()->setFocus();
    // Typed without TypeInto, so no editingFinished is sent by hand; the password has to be there
    // after a plain click on OK.
    QTest::keyClicks(Port(), "2121");
    QTest::mouseClick(OK(), Qt::LeftButton);
    EXPECT_EQ(Password()->text(), "from-keyring");

    delete sheet;
    sheet = ConnectWindowController::transferWindowSheet(nullptr);
    TypeInto(Host(), "no-such-host");
    TypeInto(User(), "tester");
    TypeInto(Password(), "typed");
    TypeInto(Host(), "no-such-host.invalid");
    EXPECT_EQ(Password()->text(), "typed");
    // A server name pasted over the old one is no whole address.
    Host()->selectAll();
    PasteInto(Host(), "no-such-host.invalid");
    EXPECT_EQ(Password()->text(), "typed");
    ASSERT_TRUE(Location());
    EXPECT_EQ(Location()->GetPassword(), "typed");
}

TEST_F(ConnectWindowTest, OKStoresTheTypedPasswordWhenAskedAndCancelStoresNothing)
{
    Host()->setText("h.example");
    User()->setText("kim");
    Password()->setText("pw");
    ChooseType(connectUsing_SFTP);
    AddToKeychain()->setChecked(true);
    // Everything OK would store is in place here, a password, the ticked box and a changed type,
    // so what stays unstored is due to Cancel alone.
    sheet->cancel();
    EXPECT_TRUE(items->empty());
    EXPECT_EQ(DefaultConnectionType.Get(), 0x43545821u) << "the type chosen is not stored";
    EXPECT_EQ(BookmarkWindow::Shortcuts(GetDefaultShortcutsWindow(), false).Count(), 0u);

    delete sheet;
    sheet = ConnectWindowController::transferWindowSheet(nullptr);
    Host()->setText("h.example");
    User()->setText("kim");
    Port()->setText("2222");
    ChooseType(connectUsing_SFTP);
    AddToKeychain()->setChecked(true);
    sheet->ok();
    EXPECT_TRUE(items->empty()) << "an empty password is not stored";
    // The same connection once more, now with a password. That is the only field that differs from
    // the sheet before, so it alone decides whether an item is stored.
    delete sheet;
    sheet = ConnectWindowController::transferWindowSheet(nullptr);
    Host()->setText("h.example");
    User()->setText("kim");
    Port()->setText("2222");
    Password()->setText("pw");
    ChooseType(connectUsing_SFTP);
    AddToKeychain()->setChecked(true);
    QSignalSpy finished(sheet, &QDialog::finished);
    sheet->ok();
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ(items->at(0).host, "h.example");
    EXPECT_EQ(items->at(0).port, 2222);
    EXPECT_EQ(items->at(0).protocol, kSSHCode);
    EXPECT_EQ(items->at(0).password, "pw");
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(ConnectWindowTest, AKeychainFailureOnOKIsShownOnTheSheetAndOKStillEnds)
{
    Host()->setText("h.example");
    User()->setText("kim");
    Password()->setText("pw");
    AddToKeychain()->setChecked(true);
    *failStores = true;
    QSignalSpy finished(sheet, &QDialog::finished);
    sheet->show();
    // The store fails inside this call, but the sheet does not end yet: it has to stay open to
    // carry the alert.
    sheet->ok();
    EXPECT_EQ(finished.count(), 0);
    QMessageBox* alert = nullptr;
    // The alert may come up on a later turn of the event loop, so it is waited for. The lambda
    // also keeps the pointer it found for the checks below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (alert = sheet->findChild<QMessageBox*>()) != nullptr; }));
    EXPECT_FALSE(alert->text().isEmpty());
    ASSERT_FALSE(alert->buttons().isEmpty());
    alert->buttons().front()->click();
    // The failure is only reported. Once the alert is dismissed the sheet ends with the result of
    // OK, so a keychain that cannot store does not keep anyone from connecting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }));
    EXPECT_EQ(finished.at(0).at(0).toInt(), 1);
}

TEST_F(ConnectWindowTest, AShortcutChosenFromThePopUpReplacesEveryField)
{
    PlistlibWrite(ShortcutsDomainFile(),
                  "{'Shortcuts v2': {'Preferences': {'Default': False}, 'Shortcuts': {'Name': '', 'Shortcuts': [{'Name': "
                  "'Work', 'ID': 'ID-Work', 'Remote Item': {'Options': {'Retries': 2}, 'Location': {'URL': "
                  "'sftp://kim@w.example:2200/srv/'}, 'Info': {}}}]}}}",
                  false);
    platform::UserDefaults::ResetAllForTesting();
    ASSERT_EQ(ReloadDefaultShortcuts(GetDefaultShortcutsWindow()), 0);
    // Has the host, user, port and protocol of the shortcut's URL, so it can be found only after
    // all of these have reached the fields.
    items->push_back({"w.example", "kim", 2200, kSSHCode, "work-secret"});
    Host()->setText("old.example");
    Password()->setText("typed");
    Folder()->setText("old/");

    QMenu* menu = Field<QPushButton>("shortcutsPopUpButton")->menu();
    // Sent by hand, since the menu is never really opened; the shortcut items are looked for only
    // after it.
    emit menu->aboutToShow();
    ASSERT_EQ(menu->actions().front()->objectName(), "makeShortcutItem") << "the command stays first";
    QAction* work = menu->findChild<QAction*>("shortcutItem");
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->text(), "Work");
    work->trigger();
    EXPECT_EQ(Host()->text(), "w.example");
    EXPECT_EQ(User()->text(), "kim");
    EXPECT_EQ(Port()->text(), "2200");
    // The leading slash of "/srv/" in the URL is the separator, so the field shows a folder
    // relative to the login folder.
    EXPECT_EQ(Folder()->text(), "srv/");
    EXPECT_EQ(Retry()->text(), "2");
    EXPECT_EQ(Password()->text(), "work-secret") << "emptied, then filled from the keychain";
    EXPECT_EQ(sheet->selectedConnectionType(), connectUsing_SFTP);
    EXPECT_TRUE(sheet->showExtras());
}

TEST_F(ConnectWindowTest, OnlyWhatSomeoneTypesMakesTheSheetDirty)
{
    auto spec = boost::make_shared<ItemAccessSpec>(
        RemoteItemSpec::FromURL("ftp://kim:pw@h.example:2121/pub/", Utilities::TextEncodingList(Utilities::encodingUTF8),
                                nullptr, {}),
        SessionOptions());
    sheet->seedWithAccessSpec(spec, false);
    // Shows that the seeding did fill the fields, so the clean state checked next is not that of
    // an untouched sheet.
    EXPECT_EQ(Password()->text(), "pw");
    EXPECT_FALSE(sheet->isDirty()) << "the controller's own filling";
    EXPECT_FALSE(sheet->property("isDirty").toBool());
    // Real key presses, because QLineEdit emits textEdited for them but not for setText, which a
    // program uses to fill a field.
    QTest::keyClicks(Folder(), "x");
    EXPECT_TRUE(sheet->isDirty());
    EXPECT_TRUE(sheet->property("isDirty").toBool());
}

TEST_F(ConnectWindowTest, TheMirrorSheetIsNotSeededAndOffersNoMakeShortcut)
{
    // The keychain item and the preference are there to be ignored. The code set below makes a
    // transfer sheet start as SFTP, so a mirror sheet starting as FTP has not used it.
    items->push_back({"h.example", "kim", 21, kFTPCode, "x"});
    DefaultConnectionType.Set(0x53534821);
    ConnectWindowController* mirror = ConnectWindowController::mirrorSheet(nullptr);
    EXPECT_TRUE(mirror->isForMirrorWindow());
    EXPECT_EQ(mirror->findChild<QLabel*>("folderLabelTextField")->text(), "Folder:");
    EXPECT_EQ(mirror->findChild<QAction*>("makeShortcutItem"), nullptr);
    EXPECT_EQ(mirror->selectedConnectionType(), connectUsing_FTP) << "the preference is not read";
    EXPECT_EQ(mirror->findChild<QLineEdit*>("hostnameTextField")->text(), "");
    // TearDown deletes only the fixture's own sheet, so this second one has to be deleted here.
    delete mirror;
}

// Adds the steps of naming a shortcut to the connect fixture. A name is only noted on the sheet at
// first; the shortcut itself is made when the sheet ends by OK.
class MakeShortcutTest : public ConnectWindowTest {
protected:
    // Chooses Make Shortcut and answers the name window.
    void MakeShortcut(const QString& name, bool makeDefault)
    {
        sheet->makeShortcut();
        QDialog* window = nullptr;
        // The name window may open on a later turn. A failed assertion leaves only this helper,
        // and the calling test goes on with its next line.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (window = sheet->findChild<QDialog*>("makeShortcutWindow")) != nullptr; }));
        auto* field = window->findChild<QLineEdit*>("makeShortcutShortcutName");
        // A null QString keeps the name the window suggests, while an empty one that is not null
        // would clear it.
        if (!name.isNull()) field->setText(name);
        window->findChild<QCheckBox*>("makeShortcutDefaultShortcutCheckbox")->setChecked(makeDefault);
        window->findChild<QPushButton*>("makeShortcutOkButton")->click();
        ui_test::RunLaterTurns();
    }
    // Read from the file and not from the list in memory, so it shows what was really written out.
    std::string StoredShortcuts() { return PlistlibReading(ShortcutsDomainFile(), "Shortcuts v2"); }
};

TEST_F(MakeShortcutTest, OKAddsOneShortcutWithoutPasswordAndTheDefaultSeedsTheNextSheet)
{
    sheet->show();
    Host()->setText("h.example");
    User()->setText("kim");
    Password()->setText("secret");
    Folder()->setText("/pub/tools/");
    auto* item = sheet->findChild<QAction*>("makeShortcutItem");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Make Shortcut...");

    sheet->makeShortcut();
    QDialog* window = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (window = sheet->findChild<QDialog*>("makeShortcutWindow")) != nullptr; }));
    EXPECT_EQ(window->windowModality(), Qt::WindowModal);
    // Suggested from the last part of the folder and the host: "/pub/tools/" on h.example gives
    // "tools on h.example".
    EXPECT_EQ(window->findChild<QLineEdit*>("makeShortcutShortcutName")->text(), "tools on h.example");
    window->findChild<QCheckBox*>("makeShortcutDefaultShortcutCheckbox")->setChecked(true);
    window->findChild<QPushButton*>("makeShortcutOkButton")->click();
    ui_test::RunLaterTurns();
    EXPECT_EQ(item->text(), "Make Default Shortcut: tools on h.example");
    EXPECT_TRUE(item->isChecked());

    // Made from the fields as they are at OK.
    Folder()->setText("/pub/later/");
    sheet->ok();
    const std::string stored = StoredShortcuts();
    // The name stays as it was chosen, although the folder it was taken from has changed since.
    EXPECT_NE(stored.find("\"Name\": \"tools on h.example\""), std::string::npos) << stored;
    // The folder is absolute, so its own slash is stored as %2F after the separating one; without
    // that it would be read back as relative to the login folder.
    EXPECT_NE(stored.find("h.example/%2Fpub/later/"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("secret"), std::string::npos) << "no password in a stored shortcut";
    ASSERT_EQ(BookmarkWindow::Shortcuts(GetDefaultShortcutsWindow(), false).Count(), 1u);
    const ShortcutPtr made = GetDefaultShortcut();
    ASSERT_TRUE(made);
    // The preference holds the shortcut's ID and not its name, and the sheet built next finds its
    // values through it.
    EXPECT_EQ(DefaultShortcut.Get(), made->GetID());

    delete sheet;
    sheet = ConnectWindowController::transferWindowSheet(nullptr);
    EXPECT_EQ(Host()->text(), "h.example");
    EXPECT_EQ(Folder()->text(), "/pub/later/");
}

TEST_F(MakeShortcutTest, ChoosingTheCommandTwiceWithdrawsAndCancelAddsNothing)
{
    sheet->show();
    Host()->setText("h.example");
    MakeShortcut("Mine", false);
    auto* item = sheet->findChild<QAction*>("makeShortcutItem");
    EXPECT_EQ(item->text(), "Make Shortcut: Mine");
    ASSERT_EQ(sheet->nameOfNewShortcut(), std::optional<std::string>("Mine"));
    // A name is already noted, so this second call takes it back instead of opening the name
    // window again.
    sheet->makeShortcut();
    EXPECT_EQ(sheet->nameOfNewShortcut(), std::nullopt);
    EXPECT_EQ(sheet->findChild<QDialog*>("makeShortcutWindow"), nullptr) << "withdrawing asks nothing";
    EXPECT_EQ(item->text(), "Make Shortcut...");
    sheet->ok();
    EXPECT_EQ(BookmarkWindow::Shortcuts(GetDefaultShortcutsWindow(), false).Count(), 0u);

    delete sheet;
    sheet = ConnectWindowController::transferWindowSheet(nullptr);
    sheet->show();
    Host()->setText("h.example");
    MakeShortcut("   ", false);
    EXPECT_EQ(sheet->nameOfNewShortcut(), std::optional<std::string>("   ")) << "spaces are a name";
    // The name is noted at this point, so the empty list below shows that Cancel drops a shortcut
    // that was ready to be made.
    sheet->cancel();
    EXPECT_EQ(BookmarkWindow::Shortcuts(GetDefaultShortcutsWindow(), false).Count(), 0u);
}

}  // namespace
