// The passwords of a saved shortcut list go to a real keyring
// (gnome-keyring-daemon on a private session bus), never into the list.
#include "shortcuts/shortcut_keychain.h"

#include "core/error.h"
#include "core/error_handler.h"
#include "core/user_action.h"
#include "platform/user_defaults.h"
#include "shortcuts/plistlib_reading.h"
#include "shortcuts/shortcut_collection_saved_data.h"
#include "shortcuts/shortcut_fixtures.h"
#include "support/test_home.h"
#include "system/keychain.h"
#include "system/keyring_session.h"

#include <boost/optional/optional_io.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace shortcut_fixtures;
using SavedData = ShortcutCollectionSavedData;
namespace fs = std::filesystem;

namespace {

auto* const kKeyring = new test_support::KeyringSession;
const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(kKeyring);

std::string Lookup(const std::string& server, const std::string& account, int port)
{
    return test_support::RunCommand("secret-tool lookup server " + server + " account " + account + " port " +
                                    std::to_string(port) + " 2>&1")
        .output;
}

// Every case starts from a running daemon with its unlocked login keyring
// as the default one, and leaves it so, whatever it did to the keyring: the
// cases run in any order, in one program or one program each.
// The run tells a missing keyring once, until a keyring answers again: a
// first save with the daemon running has it answer, so that a loss an
// earlier case left told is told again here.
class ShortcutKeychain : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto list = boost::make_shared<ShortcutCollection>("Answering");
        list->Append(Make("Answering", "ftp://ivy:answering@answering.example.com/"));
        StoreShortcutPasswordsInKeychain(list);
    }
    void TearDown() override
    {
        if (mRestartDaemon) kKeyring->RestartKeyringDaemon();
    }
    // The case stops, replaces or locks the daemon.
    void WillRestartDaemon() { mRestartDaemon = true; }

private:
    bool mRestartDaemon = false;
};

// What the active error handler was given: each report's status and the
// user action it was told under.
struct Reports {
    std::vector<int32_t> codes;
    std::vector<std::string> actions;
};

ErrorHandler Recording(Reports& reports)
{
    return ErrorHandler([&reports] {
        try {
            throw;
        } catch (const OSError& error) {
            reports.codes.push_back(error.GetCode());
            reports.actions.push_back(CurrentUserActionDescription());
        }
    });
}

ShortcutCollectionPtr ListWithPasswords()
{
    auto list = boost::make_shared<ShortcutCollection>("Secrets");
    list->Append(Make("Files", "ftp://ann:file-secret-1@keys.example.com:2121/pub/"));
    list->Append(Make("Shell", "sftp://bob:shell-secret-2@ssh.example.com/"));
    list->Append(Make("Open", "ftp://open.example.com/"));
    return list;
}

TEST_F(ShortcutKeychain, AListFileKeepsNoPasswordAndTheKeyringHasThem)
{
    const fs::path path = test_support::MakeScratchFolder("file") / "Secrets.llsx";
    test_support::WriteFile(path, "");
    SavedData::SaveToPropertyListFile(ListWithPasswords(), boost::make_shared<ShortcutCollectionPreferences>(),
                                      Utilities::FileRef(path.string(), false));
    const std::string bytes = test_support::ReadFile(path);
    EXPECT_EQ(bytes.find("secret"), std::string::npos);
    const std::string shortcuts = PlistlibReading(path, "Shortcuts");
    // "user:@": a password that is not in the address (an address with
    // "user@" would say the password is empty).
    EXPECT_NE(shortcuts.find(R"("URL": "ftp://ann:@keys.example.com:2121/pub/")"), std::string::npos) << shortcuts;
    EXPECT_NE(shortcuts.find(R"("URL": "sftp://bob:@ssh.example.com/")"), std::string::npos) << shortcuts;

    EXPECT_EQ(Lookup("keys.example.com", "ann", 2121), "file-secret-1");
    EXPECT_EQ(Lookup("ssh.example.com", "bob", 22), "shell-secret-2");
    // Marked as the program's own items.
    const auto item = Utilities::FindInternetPassword("keys.example.com", "ann", "", 2121,
                                                      Utilities::kSecProtocolTypeFTP,
                                                      Utilities::kSecAuthenticationTypeDefault);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetCustomIconCreator(), boost::optional<OSType>(0x4C645261u));
}

TEST_F(ShortcutKeychain, TheUsersListInTheUserDefaultsKeepsNoPasswordEither)
{
    const std::string domain = "com.ludralabs.Ludra.KeychainTest";
    auto list = boost::make_shared<ShortcutCollection>("Mine");
    list->Append(Make("Prefs", "ftps://cy:prefs-secret-3@tls.example.com/"));
    SavedData::SaveToCFPreferences(list, boost::make_shared<ShortcutCollectionPreferences>(), "Shortcuts v2", domain);
    const fs::path file = platform::UserDefaultsFolder() / (domain + ".plist");
    EXPECT_EQ(test_support::ReadFile(file).find("prefs-secret-3"), std::string::npos);
    EXPECT_EQ(Lookup("tls.example.com", "cy", 21), "prefs-secret-3");
}

// The keyring's items of a server as secret-tool lists them.
std::vector<std::string> ItemsOfServer(const std::string& server)
{
    const std::string listing =
        test_support::RunCommand("secret-tool search --all server " + server + " 2>&1").output;
    std::vector<std::string> secrets;
    size_t at = 0;
    while ((at = listing.find("\nsecret = ", at)) != std::string::npos) {
        at += 10;
        secrets.push_back(listing.substr(at, listing.find('\n', at) - at));
    }
    EXPECT_EQ(listing.find("label = Ludra password") == std::string::npos, secrets.empty()) << listing;
    return secrets;
}

ShortcutPtr WebShortcut(const std::string& url)
{
    const auto location = RemoteItemSpec::FromURL(url, Utilities::TextEncodingList(Utilities::encodingUTF8), {},
                                                  {&IProtocol::HTTP, &IProtocol::HTTPS});
    EXPECT_TRUE(location) << url;
    return boost::make_shared<Shortcut>("Web", boost::make_shared<ItemAccessSpec>(location, SessionOptions()),
                                        NewShortcutID());
}

TEST_F(ShortcutKeychain, EverySaveLeavesOneItemPerKeyWithTheLaterPassword)
{
    auto list = boost::make_shared<ShortcutCollection>("Twice");
    list->Append(Make("First", "ftp://dan:first-password@twice.example.com/a/"));
    list->Append(Make("Second", "ftp://dan:second-password@twice.example.com/b/"));
    list->Append(WebShortcut("http://fay:web-password@web.example.com/"));
    list->Append(WebShortcut("https://fay:web-password@web.example.com/"));
    const fs::path path = test_support::MakeScratchFolder("twice") / "Twice.llsx";
    test_support::WriteFile(path, "");
    for (int save = 0; save < 2; ++save) {
        SaveShortcutListFile(list, boost::make_shared<ShortcutCollectionPreferences>(),
                             Utilities::FileRef(path.string(), false));
    }
    EXPECT_EQ(ItemsOfServer("twice.example.com"), std::vector<std::string>{"second-password"});
    EXPECT_TRUE(ItemsOfServer("web.example.com").empty());
}

// "user@" reads as an empty password: what a shortcut copied without its
// password carries. It never overwrites the keyring's password of the same
// key, and is no password to keep where the keyring has none.
TEST_F(ShortcutKeychain, AnEmptyPasswordNeverReplacesTheStoredOne)
{
    const fs::path path = test_support::MakeScratchFolder("empty") / "Empty.llsx";
    test_support::WriteFile(path, "");
    auto list = boost::make_shared<ShortcutCollection>("Empty");
    list->Append(Make("Original", "ftp://ann:real-secret@kept.example.com/"));
    SaveShortcutListFile(list, boost::make_shared<ShortcutCollectionPreferences>(),
                         Utilities::FileRef(path.string(), false));
    ASSERT_EQ(ItemsOfServer("kept.example.com"), std::vector<std::string>{"real-secret"});

    list->Append(Make("Copy", "ftp://ann@kept.example.com/"));
    list->Append(Make("New", "sftp://eve@none.example.com/"));
    ASSERT_EQ(list->Get(1, {ShortcutCollectionPreferences::sortKey_None, false})
                  ->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetPassword(),
              std::optional<std::string>(""));
    SaveShortcutListFile(list, boost::make_shared<ShortcutCollectionPreferences>(),
                         Utilities::FileRef(path.string(), false));
    EXPECT_EQ(ItemsOfServer("kept.example.com"), std::vector<std::string>{"real-secret"});
    EXPECT_TRUE(ItemsOfServer("none.example.com").empty());
}

// A service whose keyrings are there but none of them the default one: the
// list is written, the save succeeds, and the user hears once that the
// passwords were not kept, never that the list could not be saved.
TEST_F(ShortcutKeychain, WithoutADefaultKeyringTheListIsSavedAndTheLossToldOnce)
{
    WillRestartDaemon();
    kKeyring->RestartKeyringDaemonWithoutDefault();
    const fs::path path = test_support::MakeScratchFolder("nodefault") / "NoDefault.llsx";
    test_support::WriteFile(path, "");
    auto list = boost::make_shared<ShortcutCollection>("NoDefault");
    list->Append(Make("First", "ftp://hal:no-default-1@nodefault1.example.com/"));

    Reports reports;
    {
        const ScopedErrorHandler recording(Recording(reports));
        const ScopedUserAction saving("The shortcut list \"NoDefault\" could not be saved");
        EXPECT_NO_THROW(SaveShortcutListFile(list, boost::make_shared<ShortcutCollectionPreferences>(),
                                             Utilities::FileRef(path.string(), false)));
        EXPECT_NE(test_support::ReadFile(path).find("nodefault1.example.com"), std::string::npos);
        list->Append(Make("Second", "ftp://hal:no-default-2@nodefault2.example.com/"));
        EXPECT_NO_THROW(SaveShortcutListFile(list, boost::make_shared<ShortcutCollectionPreferences>(),
                                             Utilities::FileRef(path.string(), false)));
        EXPECT_NE(test_support::ReadFile(path).find("nodefault2.example.com"), std::string::npos);
    }
    EXPECT_EQ(reports.codes, std::vector<int32_t>{Utilities::errSecNoDefaultKeychain});
    ASSERT_EQ(reports.actions.size(), 1u);
    EXPECT_EQ(reports.actions[0].find("could not be saved"), std::string::npos) << reports.actions[0];
    EXPECT_NE(reports.actions[0].find("passwords"), std::string::npos) << reports.actions[0];
    EXPECT_TRUE(ItemsOfServer("nodefault1.example.com").empty());

    kKeyring->RestartKeyringDaemon();
    SaveShortcutListFile(list, boost::make_shared<ShortcutCollectionPreferences>(),
                         Utilities::FileRef(path.string(), false));
    EXPECT_EQ(Lookup("nodefault1.example.com", "hal", 21), "no-default-1");
    EXPECT_EQ(Lookup("nodefault2.example.com", "hal", 21), "no-default-2");

    // The keyring answered in between: a new loss is told again.
    kKeyring->RestartKeyringDaemonWithoutDefault();
    {
        const ScopedErrorHandler recording(Recording(reports));
        EXPECT_NO_THROW(SaveShortcutListFile(list, boost::make_shared<ShortcutCollectionPreferences>(),
                                             Utilities::FileRef(path.string(), false)));
    }
    EXPECT_EQ(reports.codes, (std::vector<int32_t>{Utilities::errSecNoDefaultKeychain,
                                                   Utilities::errSecNoDefaultKeychain}));
}

// A keyring daemon that restarts between two saves (a crash, a new login)
// takes the program's session with it: the next save reaches the new
// daemon and keeps its passwords there.
TEST_F(ShortcutKeychain, AfterTheKeyringRestartsTheNextSaveKeepsItsPasswords)
{
    const std::string domain = "com.ludralabs.Ludra.RestartTest";
    auto list = boost::make_shared<ShortcutCollection>("Restart");
    list->Append(Make("Before", "ftp://ida:before-restart@restart1.example.com/"));
    SavedData::SaveToCFPreferences(list, boost::make_shared<ShortcutCollectionPreferences>(), "Shortcuts v2", domain);
    ASSERT_EQ(Lookup("restart1.example.com", "ida", 21), "before-restart");

    kKeyring->RestartKeyringDaemon();
    list->Append(Make("After", "ftp://ida:after-restart@restart2.example.com/"));
    Reports reports;
    {
        const ScopedErrorHandler recording(Recording(reports));
        EXPECT_NO_THROW(SavedData::SaveToCFPreferences(list, boost::make_shared<ShortcutCollectionPreferences>(),
                                                       "Shortcuts v2", domain));
    }
    EXPECT_TRUE(reports.codes.empty());
    EXPECT_EQ(Lookup("restart2.example.com", "ida", 21), "after-restart");
    EXPECT_EQ(Lookup("restart1.example.com", "ida", 21), "before-restart");
}

// A desktop without a keyring: the list is saved, the missing keyring is
// told once in the run, and the passwords follow once the keyring is back.
TEST_F(ShortcutKeychain, WithoutAKeyringTheListIsSavedAndTheLossToldOnce)
{
    const std::string domain = "com.ludralabs.Ludra.NoKeyringTest";
    auto list = boost::make_shared<ShortcutCollection>("Default");
    for (int index = 0; index < 3; ++index) {
        const std::string n = std::to_string(index);
        list->Append(Make("Server " + n, "ftp://gus:later-" + n + "@later" + n + ".example.com/"));
    }
    const fs::path file = platform::UserDefaultsFolder() / (domain + ".plist");

    Reports reports;
    const ScopedErrorHandler recording(Recording(reports));
    WillRestartDaemon();
    kKeyring->StopKeyringDaemon();
    EXPECT_NO_THROW(SavedData::SaveToCFPreferences(list, boost::make_shared<ShortcutCollectionPreferences>(),
                                                   "Shortcuts v2", domain));
    EXPECT_NE(PlistlibReading(file).find("later2.example.com"), std::string::npos);
    list->Append(Make("Server 3", "ftp://gus:later-3@later3.example.com/"));
    EXPECT_NO_THROW(SavedData::SaveToCFPreferences(list, boost::make_shared<ShortcutCollectionPreferences>(),
                                                   "Shortcuts v2", domain));
    EXPECT_NE(PlistlibReading(file).find("later3.example.com"), std::string::npos);
    EXPECT_EQ(reports.codes, std::vector<int32_t>{Utilities::errSecNotAvailable});

    kKeyring->StartKeyringDaemon();
    SavedData::SaveToCFPreferences(list, boost::make_shared<ShortcutCollectionPreferences>(), "Shortcuts v2", domain);
    for (int index = 0; index < 4; ++index) {
        const std::string n = std::to_string(index);
        EXPECT_EQ(Lookup("later" + n + ".example.com", "gus", 21), "later-" + n);
    }
}

TEST_F(ShortcutKeychain, ALockedKeyringFailsTheSaveInsteadOfDroppingThePassword)
{
    // A new daemon unlocks the login keyring again for the next case.
    WillRestartDaemon();
    test_support::KeyringSession::LockLoginKeyring();
    const fs::path path = test_support::MakeScratchFolder("locked") / "Secrets.llsx";
    test_support::WriteFile(path, "");
    try {
        SaveShortcutListFile(ListWithPasswords(), boost::make_shared<ShortcutCollectionPreferences>(),
                             Utilities::FileRef(path.string(), false));
        FAIL() << "the save must report the password it could not keep";
    } catch (const OSError& error) {
        EXPECT_EQ(error.GetCode(), Utilities::errSecAuthFailed);
    }
}

}  // namespace
