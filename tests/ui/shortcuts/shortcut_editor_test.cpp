// The shortcut editor offscreen: when OK may be pressed, what each seeding
// puts into the fields, what an edited shortcut keeps, addresses typed or
// pasted into the fields, the kinds built, a host the address check
// refuses, and the keychain changes of OK and Cancel (a counting keychain).
#include "model/protocol.h"
#include "model/remote_item_info.h"
#include "model/remote_item_spec.h"
#include "model/security_options.h"
#include "shortcuts/shortcut_fixtures.h"
#include "support/test_home.h"
#include "ui/connect_keychain.h"
#include "ui/connection_types.h"
#include "ui/shortcuts/shortcut_editor_window_controller.h"
#include "../ui_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <filesystem>
#include <memory>
#include <vector>

using namespace shortcut_fixtures;

namespace {

// Keeps items in memory and records every change.
class CountingKeychain : public ConnectKeychain {
public:
    // Host, user, port and protocol together form the key, and the password is what the key leads
    // to. The defaulted comparison covers all five, so a test can compare a whole recorded change
    // at once.
    struct Item {
        std::string host, user;
        uint16_t port;
        uint32_t protocol;
        std::string password;
        bool operator==(const Item&) const = default;
    };
    // Only a match in all four key parts counts, and the first match wins. The search covers what
    // a test put into items itself; a password passed to StorePassword lands in stored and is not
    // found here.
    boost::optional<std::string> FindPassword(const std::string& host, const std::string& user, uint16_t port,
                                              uint32_t protocol) override
    {
        for (const Item& item : *items)
            if (item.host == host && item.user == user && item.port == port && item.protocol == protocol)
                return item.password;
        return boost::none;
    }
    void StorePassword(const std::string& host, const std::string& user, uint16_t port, uint32_t protocol,
                       const std::string& password) override
    {
        // Throwing before the record is made keeps a failed change out of the list, so stored and
        // deleted hold only changes that went through.
        if (*fail) throw OSError(-25293);
        stored->push_back({host, user, port, protocol, password});
    }
    // Records the key with an empty password and leaves items as they are, so the same item can
    // fill another editor later in the same test. The answer is true even if items holds no such
    // key.
    bool DeleteOwnPassword(const std::string& host, const std::string& user, uint16_t port,
                           uint32_t protocol) override
    {
        if (*fail) throw OSError(-25293);
        deleted->push_back({host, user, port, protocol, std::string()});
        return true;
    }
    // The lists are shared because the keychain itself is handed over when it is installed. The
    // fixture holds the same vectors, so it can add items and read the changes without reaching
    // the keychain object.
    std::shared_ptr<std::vector<Item>> items = std::make_shared<std::vector<Item>>();
    std::shared_ptr<std::vector<Item>> stored = std::make_shared<std::vector<Item>>();
    std::shared_ptr<std::vector<Item>> deleted = std::make_shared<std::vector<Item>>();
    // Read at each store and delete, so a test can switch failure on after the keychain is
    // installed. Lookups ignore it.
    std::shared_ptr<bool> fail = std::make_shared<bool>(false);
};

constexpr uint32_t kFTPCode = 0x66747020;  // 'ftp '

ItemAccessSpecPtr Spec(const std::string& url, uint32_t retries = 0)
{
    SessionOptions options;
    options.SetRetryCount(retries);
    return boost::make_shared<ItemAccessSpec>(Location(url), options);
}

class ShortcutEditorTest : public ::testing::Test, public ui_test::WithApplication {
protected:
    void SetUp() override
    {
        auto keychain = std::make_unique<CountingKeychain>();
        // The fixture takes its shares before the move below, since the local pointer gives up the
        // keychain there.
        items = keychain->items;
        stored = keychain->stored;
        deleted = keychain->deleted;
        failKeychain = keychain->fail;
        InstallConnectKeychain(std::move(keychain));
        editor = NewShortcutEditorWindowController();
    }
    void TearDown() override
    {
        // The editor goes first, so it never exists without the counting keychain installed.
        editor.reset();
        InstallConnectKeychain(nullptr);
    }

    // Searches the current editor on every call, so after a test replaces the editor the helpers
    // below reach the new one's controls. A missing control is reported by its name, but the test
    // goes on and the caller gets null.
    template <class T = QLineEdit>
    T* Field(const char* name)
    {
        T* field = editor->findChild<T*>(name);
        EXPECT_NE(field, nullptr) << name;
        return field;
    }
    QLineEdit* Name() { return Field("nameTextField"); }
    QLineEdit* Host() { return Field("hostnameTextField"); }
    QLineEdit* User() { return Field("usernameTextField"); }
    QLineEdit* Password() { return Field("passwordTextField"); }
    QLineEdit* Path() { return Field("pathTextField"); }
    QLineEdit* Port() { return Field("portTextField"); }
    QPushButton* OK() { return Field<QPushButton>("okButton"); }
    QCheckBox* Encryption() { return Field<QCheckBox>("enableEncryptionCheckbox"); }
    // Reads the tag stored with the selected item, not its position, so the order of the pop-up's
    // items does not matter.
    int Kind() { return Field<QComboBox>("kindPopUpButton")->currentData().toInt(); }
    void ChooseKind(int tag)
    {
        auto* popUp = Field<QComboBox>("kindPopUpButton");
        popUp->setCurrentIndex(popUp->findData(tag));
    }
    void ChooseType(int tag)
    {
        auto* popUp = Field<QComboBox>("connectUsingPopUpButton");
        popUp->setCurrentIndex(popUp->findData(tag));
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so it is
        // emitted by hand to have the editor react as to a real choice.
        emit popUp->activated(popUp->currentIndex());
    }
    // As a person types into a field and then leaves it.
    void TypeInto(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        // With everything selected, the first key replaces the old text. Keys go in one at a time
        // and pass the field's input checks, which setText does not do for a validator. An empty
        // text presses no key and leaves the old content.
        field->selectAll();
        QTest::keyClicks(field, text);
        emit field->editingFinished();
    }
    // Selects nothing first, so the text goes in at the cursor or over an existing selection. No
    // editingFinished follows: whatever a test sees after this was done by the paste itself.
    void PasteInto(QLineEdit* field, const QString& text)
    {
        QGuiApplication::clipboard()->setText(text);
        field->setFocus();
        QTest::keySequence(field, QKeySequence::Paste);
    }
    // Builds from the fields as they stand now, without pressing OK, and answers null when the
    // editor makes no shortcut. Each call builds anew.
    RemoteItemSpecConstPtr Built(bool password = false)
    {
        const ShortcutPtr shortcut = editor->shortcutForcingPassword(password);
        return shortcut ? shortcut->GetConstItemAccessSpec()->GetRemoteItemSpec() : nullptr;
    }

    std::unique_ptr<ShortcutEditorWindowController> editor;
    // The same vectors the installed CountingKeychain writes to, not copies.
    std::shared_ptr<std::vector<CountingKeychain::Item>> items, stored, deleted;
    std::shared_ptr<bool> failKeychain;
};

TEST_F(ShortcutEditorTest, OKNeedsANameAsTypedAndAHostThatIsNotBlank)
{
    struct Case {
        const char* name;
        const char* host;
        bool enabled;
    };
    // The two fields are judged differently: a name of three spaces is enough, a host of three
    // spaces is not. Space around a real host does no harm.
    for (const Case& c : {Case{"   ", "h.example", true}, Case{"Work", "   ", false}, Case{"", "h.example", false},
                          Case{"Work", " h.example\n", true}, Case{"", "", false}}) {
        SCOPED_TRACE(std::string("name '") + c.name + "' host '" + c.host + "'");
        Name()->setText(c.name);
        Host()->setText(c.host);
        EXPECT_EQ(OK()->isEnabled(), c.enabled);
    }
}

TEST_F(ShortcutEditorTest, SeedingFromALocationProposesANameThePortAndTheKind)
{
    struct Case {
        const char* url;
        const char* name;
        const char* port;
        const char* placeholder;
        int kind;
    };
    // The name is the last path part and the host, or the host alone without a path. A port shows
    // only if it differs from the protocol's default: 2121 appears, while 22 for sftp leaves the
    // field empty with 22 as placeholder. An address ending in a slash or without a path is a
    // folder; notes.txt could be either, so its kind is unknown.
    const Case cases[] = {
        {"ftp://bob@h/pub/tools/", "tools on h", "", "21", shortcutKind_Folder},
        {"ftp://h:2121/", "h", "2121", "21", shortcutKind_Folder},
        {"sftp://bob@h/home/bob/notes.txt", "notes.txt on h", "", "22", shortcutKind_Unknown},
        {"sftp://bob@h:22/", "h", "", "22", shortcutKind_Folder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        editor = NewShortcutEditorWindowController();
        editor->seedWithAccessSpec(Spec(c.url), false);
        EXPECT_EQ(Name()->text().toStdString(), c.name);
        EXPECT_EQ(Name()->selectedText(), Name()->text()) << "the proposal is selected, to be typed over";
        EXPECT_EQ(Port()->text().toStdString(), c.port);
        EXPECT_EQ(Port()->placeholderText().toStdString(), c.placeholder);
        EXPECT_EQ(Kind(), c.kind);
        EXPECT_EQ(Host()->text(), "h");
        EXPECT_TRUE(OK()->isEnabled());
    }
    // Known kinds select their items.
    auto file = Location("ftp://h/a.txt");
    // Works on a copy of the info, which is then set back on the location. Without the file flag,
    // a path such as a.txt would be of unknown kind, like notes.txt above.
    auto info = boost::make_shared<RemoteItemInfo>(*file->GetInfo());
    info->SetIsFile(true);
    file->SetInfo(info);
    editor = NewShortcutEditorWindowController();
    editor->seedWithAccessSpec(boost::make_shared<ItemAccessSpec>(file, SessionOptions()), false);
    EXPECT_EQ(Kind(), int(shortcutKind_File));
}

TEST_F(ShortcutEditorTest, EditingKeepsTheIDRetriesAndProtectionAndANewShortcutGetsAFreshID)
{
    const ShortcutPtr original = Make("Site", "ftp://bob@h/pub/");
    // Built by hand to get FTPS with a clear data channel; the plain ftps address further down
    // shows the checkbox on instead.
    auto clear = boost::make_shared<RemoteItemSpec>(IProtocol::FTPS, "h", 21, "bob", std::nullopt, "/pub/",
                                                    boost::make_shared<SecurityOptions>(SecurityOptions::auth_TLS,
                                                                                        SecurityOptions::prot_Clear));
    SessionOptions three;
    three.SetRetryCount(3);
    const auto shortcut = boost::make_shared<Shortcut>("Site", boost::make_shared<ItemAccessSpec>(clear, three), "ID-1");
    editor->seedWithShortcut(shortcut);
    EXPECT_EQ(editor->windowTitle(), "Ludra: Edit Shortcut: Site");
    EXPECT_EQ(Name()->text(), "Site");
    EXPECT_TRUE(Encryption()->isEnabled());
    EXPECT_FALSE(Encryption()->isChecked()) << "clear protection shows the checkbox off";

    // A rename changes nothing else.
    Name()->setText("Renamed");
    ShortcutPtr made = editor->shortcutForcingPassword(false);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetID(), "ID-1");
    EXPECT_EQ(made->GetName(), "Renamed");
    EXPECT_EQ(made->GetConstItemAccessSpec()->GetSessionOptions().GetRetryCount(), 3u);
    // Compares the whole spec, so a rename that disturbed the protocol, port, path or protection
    // would show here too.
    EXPECT_TRUE(*made->GetConstItemAccessSpec() == ItemAccessSpec(clear, three));

    // Another folder: still clear, still three retries.
    Path()->setText("/other/");
    made = editor->shortcutForcingPassword(false);
    ASSERT_TRUE(made);
    const RemoteItemSpecConstPtr location = made->GetConstItemAccessSpec()->GetRemoteItemSpec();
    EXPECT_EQ(location->GetPath(), "/other/");
    // The checkbox is off here, yet the shortcut must stay FTPS with clear protection and not turn
    // into plain FTP.
    EXPECT_EQ(location->GetProtocol(), &IProtocol::FTPS);
    EXPECT_EQ(location->GetSecurityOptions()->GetProtectionType(), SecurityOptions::prot_Clear);
    EXPECT_EQ(made->GetConstItemAccessSpec()->GetSessionOptions().GetRetryCount(), 3u);

    // Private protection shows the checkbox on.
    editor = NewShortcutEditorWindowController();
    editor->seedWithShortcut(Make("Secure", "ftps://bob@h/"));
    EXPECT_TRUE(Encryption()->isChecked());

    // These editors are not seeded, so each has to come up with an ID of its own.
    std::vector<std::string> ids;
    for (int run = 0; run < 2; ++run) {
        editor = NewShortcutEditorWindowController();
        Name()->setText("New");
        Host()->setText("h.example");
        ids.push_back(editor->shortcutForcingPassword(false)->GetID());
    }
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[0], original->GetID());
}

TEST_F(ShortcutEditorTest, AnAddressTypedIntoTheHostSpreadsOnLeavingItAndAPastedOneAlsoNamesTheShortcut)
{
    Name()->setText("Keep me");
    Port()->setText("2100");
    // The path loses its leading slash in the field: /var/www/ shows as var/www/. The name stays,
    // as the address was typed and not pasted.
    TypeInto(Host(), "sftp://carol:pw@srv.example/var/www/");
    EXPECT_EQ(Name()->text(), "Keep me");
    EXPECT_EQ(Host()->text(), "srv.example");
    EXPECT_EQ(User()->text(), "carol");
    EXPECT_EQ(Password()->text(), "pw");
    EXPECT_EQ(Path()->text(), "var/www/");
    EXPECT_EQ(Port()->text(), "2100") << "the address's default port leaves a typed port";
    // The placeholder follows the address's protocol even though the port text stays, which shows
    // that the editor went over to SFTP.
    EXPECT_EQ(Port()->placeholderText(), "22");

    // Pasted into the user field on purpose: the address still spreads over all fields, and its
    // trailing newline is dropped. Unlike typing, this replaces the name.
    PasteInto(User(), "ftp://dave@other.example/pub/tools/\n");
    EXPECT_EQ(Name()->text(), "tools on other.example");
    EXPECT_EQ(Host()->text(), "other.example");
    EXPECT_EQ(User()->text(), "dave");
    EXPECT_EQ(Path()->text(), "pub/tools/");

    // Text that is no address pastes as text.
    User()->clear();
    PasteInto(User(), "just words");
    EXPECT_EQ(User()->text(), "just words");
    EXPECT_EQ(Host()->text(), "other.example");
}

TEST_F(ShortcutEditorTest, EachKindBuildsItsFlags)
{
    struct Case {
        int kind;
        boost::logic::tribool folder, alias, file;
    };
    const boost::logic::tribool unknown = boost::logic::indeterminate;
    Name()->setText("n");
    Host()->setText("h.example");
    // The path ends in a slash for every kind, so the file case shows that the chosen kind decides
    // the flags, not the path.
    Path()->setText("/x/");
    for (const Case& c : {Case{shortcutKind_Folder, true, false, false}, Case{shortcutKind_File, false, false, true},
                          Case{shortcutKind_Unknown, unknown, unknown, unknown}}) {
        SCOPED_TRACE(c.kind);
        ChooseKind(c.kind);
        const RemoteItemSpecConstPtr location = Built();
        ASSERT_TRUE(location);
        const auto info = location->GetInfo();
        const auto same = [](boost::logic::tribool a, boost::logic::tribool b) {
            // Comparing with an indeterminate tribool gives indeterminate, which converts to
            // false, so even two unknowns would seem to differ. That case is therefore asked for
            // first; a known value against an unknown one still comes out as false.
            return boost::logic::indeterminate(a) ? bool(boost::logic::indeterminate(b)) : bool(a == b);
        };
        EXPECT_TRUE(same(info->IsFolder(), c.folder));
        EXPECT_TRUE(same(info->IsAlias(), c.alias));
        EXPECT_TRUE(same(info->IsFile(), c.file));
    }
}

TEST_F(ShortcutEditorTest, AHostTheAddressCheckRefusesIsToldAndTheEditorStaysOpen)
{
    // A child widget counts as visible only while its window is shown, so the message check below
    // needs the editor on screen.
    editor->show();
    Name()->setText("Bad");
    ChooseType(connectUsing_SFTP);
    Host()->setText("bad host");
    // The button asks only for a host that is not blank, so this one gets past it and is refused
    // on the click.
    ASSERT_TRUE(OK()->isEnabled());
    QTest::mouseClick(OK(), Qt::LeftButton);
    EXPECT_TRUE(editor->isVisible());
    auto* message = Field<QLabel>("messageLabel");
    EXPECT_TRUE(message->isVisible());
    EXPECT_FALSE(message->text().isEmpty());
    // An accepted dialog would have a result other than 0.
    EXPECT_EQ(editor->result(), 0);
    editor->hide();
}

// An IPv6 address typed as the server is refused as what it is, not as a
// host name with wrong characters.
TEST_F(ShortcutEditorTest, AnIPv6AddressTypedAsTheServerIsToldAsNotSupported)
{
    editor->show();
    TypeInto(Name(), "Loopback");
    // With and without brackets, and an address that is not the loopback one: all get the same
    // message.
    for (const char* host : {"[::1]", "::1", "fe80::1"}) {
        SCOPED_TRACE(host);
        TypeInto(Host(), host);
        QTest::mouseClick(OK(), Qt::LeftButton);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(Field<QLabel>("messageLabel")->text().toStdString(), "IPv6 addresses are not supported");
    }
    editor->hide();
}

TEST_F(ShortcutEditorTest, APortAbove65535CannotBeTypedAndNoPortMakesNoShortcut)
{
    editor->show();
    TypeInto(Name(), "Work");
    TypeInto(Host(), "h.example");
    // The keys 7, 0, 0, 0 make 7000; one more 0 would make 70000, above 65535, and is refused.
    TypeInto(Port(), "70000");
    EXPECT_EQ(Port()->text(), "7000") << "the fifth digit does not go in";
    ASSERT_TRUE(Built());
    EXPECT_EQ(Built()->GetPort(), 7000);
    // Unlike the digit above, 0 does go into the field; it is the building of the shortcut that
    // refuses it.
    TypeInto(Port(), "0");
    EXPECT_FALSE(Built()) << "no default port in a typed port's place";
    QTest::mouseClick(OK(), Qt::LeftButton);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(Field<QLabel>("messageLabel")->text(), "The port must be a number from 1 to 65535.");
    editor->hide();
}

TEST_F(ShortcutEditorTest, OKStoresATypedPasswordAndDeletesOnlyTheFilledItemItClears)
{
    // Typed: stored under the server's key; the shortcut has none.
    editor->show();
    Name()->setText("Site");
    Host()->setText("h.example");
    TypeInto(User(), "bob");
    Password()->setText("s3cret");
    QTest::mouseClick(OK(), Qt::LeftButton);
    ASSERT_EQ(stored->size(), 1u);
    // The port field was left empty, so the key holds 21, the default port of FTP.
    EXPECT_EQ(stored->front(), (CountingKeychain::Item{"h.example", "bob", 21, kFTPCode, "s3cret"}));
    EXPECT_FALSE(Built()->GetPassword());
    EXPECT_TRUE(deleted->empty());

    // Filled from the keychain, then emptied: that item goes, once.
    items->push_back({"h.example", "bob", 21, kFTPCode, "old"});
    stored->clear();
    editor = NewShortcutEditorWindowController();
    editor->show();
    // "bob:@" holds no password ("bob@" an empty one, which the editor shows).
    editor->seedWithShortcut(Make("Site", "ftp://bob:@h.example/"));
    EXPECT_EQ(Password()->text(), "old");
    Password()->clear();
    QTest::mouseClick(OK(), Qt::LeftButton);
    EXPECT_TRUE(stored->empty());
    ASSERT_EQ(deleted->size(), 1u);
    EXPECT_EQ(deleted->front(), (CountingKeychain::Item{"h.example", "bob", 21, kFTPCode, ""}));

    // Emptied after the user changed: nothing goes.
    deleted->clear();
    editor = NewShortcutEditorWindowController();
    editor->show();
    editor->seedWithShortcut(Make("Site", "ftp://bob:@h.example/"));
    EXPECT_EQ(Password()->text(), "old");
    Password()->clear();
    // The password was filled for bob, but on OK the fields name carol. The filled item no longer
    // belongs to what is being saved, so it must not be deleted.
    User()->setText("carol");
    QTest::mouseClick(OK(), Qt::LeftButton);
    EXPECT_TRUE(deleted->empty());
    EXPECT_TRUE(stored->empty());
}

TEST_F(ShortcutEditorTest, AKeychainFailureOnOKIsToldAndTheShortcutIsStillMade)
{
    *failKeychain = true;
    Name()->setText("Site");
    Host()->setText("h.example");
    User()->setText("bob");
    Password()->setText("s3cret");
    // The alert's answer and the click below are set up beforehand, because RunShortcutEditor
    // returns only once the editor is closed. The zero timer fires when the editor's event loop
    // runs.
    const auto seen = ui_test::AnswerNextModalAlert("OK");
    QTimer::singleShot(0, [this] { QTest::mouseClick(OK(), Qt::LeftButton); });
    const ShortcutPtr made = RunShortcutEditor(*editor);
    EXPECT_TRUE(seen->seen);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetName(), "Site");
    // A failed store must not make the shortcut carry the password instead.
    EXPECT_FALSE(made->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetPassword());
}

TEST_F(ShortcutEditorTest, TheRunFunctionsAnswerTheShortcutOnOKAndNothingOnCancel)
{
    // Cancel: nothing made, nothing stored.
    QTimer::singleShot(0, [] {
        // The run functions open an editor of their own, so it is looked up as the active modal
        // widget; the fixture's editor is not the one on screen.
        auto* run = qobject_cast<ShortcutEditorWindowController*>(QApplication::activeModalWidget());
        ASSERT_NE(run, nullptr);
        run->findChild<QLineEdit*>("passwordTextField")->setText("typed");
        QTest::mouseClick(run->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    });
    EXPECT_FALSE(NewShortcutFromAccessSpec(Spec("ftp://bob@h.example/pub/"), false));
    EXPECT_TRUE(stored->empty());
    EXPECT_TRUE(deleted->empty());

    // OK on an edited shortcut, with a picture of the editor.
    QTimer::singleShot(0, [] {
        auto* run = qobject_cast<ShortcutEditorWindowController*>(QApplication::activeModalWidget());
        ASSERT_NE(run, nullptr);
        run->findChild<QLineEdit*>("passwordTextField")->setText("typed");
        // Taken before OK is pressed, while the editor is still open with its fields filled.
        const QPixmap picture = run->grab();
        EXPECT_TRUE(picture.save(
            QString::fromStdString((test_support::ScreenshotFolder() / "shortcut-editor.png").string())));
        QTest::mouseClick(run->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
    const ShortcutPtr edited = Make("Tools", "ftp://bob@h.example/pub/tools/", "ID-7");
    const ShortcutPtr made = EditShortcutInEditor(edited);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetID(), "ID-7");
    EXPECT_FALSE(made->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetPassword());
    // The one store comes from OK; the cancelled run above added none.
    EXPECT_EQ(stored->size(), 1u);
}

TEST_F(ShortcutEditorTest, EveryControlHasANameForScreenReaders)
{
    for (QWidget* control : editor->findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(control) == nullptr && qobject_cast<QPushButton*>(control) == nullptr &&
            qobject_cast<QComboBox*>(control) == nullptr && qobject_cast<QCheckBox*>(control) == nullptr)
            continue;
        // The search goes through all levels, so it also finds the widgets Qt builds inside a
        // combo box. Only direct children of the editor are its own controls and need names.
        if (control->parentWidget() != editor.get()) continue;  // a pop-up's own parts
        EXPECT_FALSE(control->objectName().isEmpty());
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
    }
}

}  // namespace
