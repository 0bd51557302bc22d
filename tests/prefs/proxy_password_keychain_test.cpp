// The proxy password's keyring item and the move of a clear password into
// it at start, on a real keyring (system/keyring_session.h).
#include "prefs/proxy_password_keychain.h"

#include "platform/user_defaults.h"
#include "platform/value.h"
#include "prefs/preference.h"
#include "prefs/preferences_table.h"
#include "prefs/user_defaults_storage.h"
#include "system/keyring_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Initialized before main, so the session is registered by the time the tests run. GoogleTest owns
// the environment and deletes it.
const auto* const kKeyring = ::testing::AddGlobalTestEnvironment(new test_support::KeyringSession);

// Reads the file itself, so a test sees what is on disk and not what the defaults hold in memory.
// A missing file gives an empty string, in which a search finds nothing.
std::string DefaultsFile()
{
    const std::filesystem::path file =
        std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "ludra" / "com.ludralabs.Ludra.plist";
    return std::filesystem::exists(file) ? test_support::ReadFile(file) : std::string();
}

// Synchronizing at once puts the change in the file that DefaultsFile reads. The fixture passes
// nullptr to remove the value.
void KeepInClear(const platform::ValueRef& value)
{
    PreferenceStorageDetail::SetAppValue("ProxyPassword", value, platform::kApplicationDomain);
    PreferenceStorageDetail::SynchronizeDomain(platform::kApplicationDomain);
}

platform::ValueRef ClearValue()
{
    return PreferenceStorageDetail::CopyAppValue("ProxyPassword", platform::kApplicationDomain);
}

// Asks a separate program, so the item is checked without the class under test. Both output
// streams are joined into one text to search.
std::string ListedItem()
{
    return test_support::RunCommand("secret-tool search --all account ProxyPassword 2>&1").output;
}

// Each test starts with no item in the keyring, no clear copy and nothing
// cached, whatever the tests before it left.
class ProxyPasswordKeychain : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_support::RunCommand("secret-tool clear server com.ludralabs.Ludra account ProxyPassword 2>&1");
        KeepInClear(nullptr);
        ResetPreferencesForTesting();
    }
    // Runs even when an assertion has ended the test early, so no keychain stays installed for the
    // next one.
    void TearDown() override { InstallProxyPasswordKeychain(nullptr); }
};

TEST_F(ProxyPasswordKeychain, ClearPasswordMovesIntoTheKeyringAtStart)
{
    KeepInClear(platform::MakeString("clear s3cret"));
    // Without this check, finding no password in the file later would prove nothing, as it might
    // not have been written at all.
    ASSERT_NE(DefaultsFile().find("clear s3cret"), std::string::npos);

    InstallProxyPasswordKeychainFromKeyring();

    EXPECT_FALSE(ClearValue());
    EXPECT_EQ(DefaultsFile().find("clear s3cret"), std::string::npos) << "the clear copy is gone from the disk";
    // A new object holds nothing from the move, so the password must come from the keyring.
    EXPECT_EQ(ProxyPasswordKeyringItem().Find(), std::string("clear s3cret"));
    EXPECT_EQ(ProxyPassword.Get(), "clear s3cret");

    const std::string listed = ListedItem();
    for (const char* attribute : {"attribute.server = com.ludralabs.Ludra", "attribute.protocol = ftpx",
                                  "attribute.creator = LdRa", "label = Ludra password"}) {
        EXPECT_NE(listed.find(attribute), std::string::npos) << attribute << " in " << listed;
    }
}

TEST_F(ProxyPasswordKeychain, StoredPasswordIsReplacedAndReadBack)
{
    ProxyPasswordKeyringItem keychain;
    // The empty password must come back as a stored value, not as an empty optional.
    for (const char* password : {"first", "", "second \xC3\xA9"}) {
        SCOPED_TRACE(password);
        keychain.Store(password);
        EXPECT_EQ(keychain.Find(), std::string(password));
    }
    // Counts the account lines in the listing; a Store that added items instead of replacing them
    // would leave more than one.
    size_t items = 0;
    const std::string listed = ListedItem();
    for (size_t at = listed.find("attribute.account"); at != std::string::npos;
         at = listed.find("attribute.account", at + 1)) {
        ++items;
    }
    EXPECT_EQ(items, 1u) << listed;
}

TEST_F(ProxyPasswordKeychain, KeyringPasswordWinsOverAStaleClearCopy)
{
    ProxyPasswordKeyringItem keychain;
    keychain.Store("in the keyring");
    KeepInClear(platform::MakeString("stale"));
    // The result is true although the clear text was not taken over: the stale copy is simply
    // dropped.
    EXPECT_TRUE(MoveClearProxyPasswordToKeychain(keychain));
    EXPECT_FALSE(ClearValue());
    EXPECT_EQ(keychain.Find(), std::string("in the keyring"));
}

// The number 42 cannot be taken as a password, so the move reports false and changes neither side.
TEST_F(ProxyPasswordKeychain, AValueThatIsNoTextIsLeftAlone)
{
    ProxyPasswordKeyringItem keychain;
    keychain.Store("kept");
    KeepInClear(platform::MakeInt(42));
    EXPECT_FALSE(MoveClearProxyPasswordToKeychain(keychain));
    EXPECT_TRUE(ClearValue());
    EXPECT_EQ(keychain.Find(), std::string("kept"));
    // TearDown does not remove the clear copy, so the number is taken out here.
    KeepInClear(nullptr);
}

}  // namespace
