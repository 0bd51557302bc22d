// The passwords of a saved shortcut list go to a real keyring
// (gnome-keyring-daemon on a private session bus), never into the list.
#include "shortcuts/shortcut_keychain.h"

#include "core/error.h"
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

using namespace shortcut_fixtures;
using SavedData = ShortcutCollectionSavedData;
namespace fs = std::filesystem;

namespace {

const auto* const kKeyring = ::testing::AddGlobalTestEnvironment(new test_support::KeyringSession);

std::string Lookup(const std::string& server, const std::string& account, int port)
{
    return test_support::RunCommand("secret-tool lookup server " + server + " account " + account + " port " +
                                    std::to_string(port) + " 2>&1")
        .output;
}

ShortcutCollectionPtr ListWithPasswords()
{
    auto list = boost::make_shared<ShortcutCollection>("Secrets");
    list->Append(Make("Files", "ftp://ann:file-secret-1@keys.example.com:2121/pub/"));
    list->Append(Make("Shell", "sftp://bob:shell-secret-2@ssh.example.com/"));
    list->Append(Make("Open", "ftp://open.example.com/"));
    return list;
}

TEST(ShortcutKeychain, AListFileKeepsNoPasswordAndTheKeyringHasThem)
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

TEST(ShortcutKeychain, TheUsersListInTheUserDefaultsKeepsNoPasswordEither)
{
    const std::string domain = "com.ludralabs.Ludra.KeychainTest";
    auto list = boost::make_shared<ShortcutCollection>("Mine");
    list->Append(Make("Prefs", "ftps://cy:prefs-secret-3@tls.example.com/"));
    SavedData::SaveToCFPreferences(list, boost::make_shared<ShortcutCollectionPreferences>(), "Shortcuts v2", domain);
    const fs::path file = platform::UserDefaultsFolder() / (domain + ".plist");
    EXPECT_EQ(test_support::ReadFile(file).find("prefs-secret-3"), std::string::npos);
    EXPECT_EQ(Lookup("tls.example.com", "cy", 21), "prefs-secret-3");
}

// Last: it locks the keyring for the rest of the program.
TEST(ShortcutKeychain, ALockedKeyringFailsTheSaveInsteadOfDroppingThePassword)
{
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
