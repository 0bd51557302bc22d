// A locked keyring cannot take the proxy password: the clear copy stays
// where it is, so the password is never lost, and storing raises.
#include "prefs/proxy_password_keychain.h"

#include "core/error.h"
#include "platform/user_defaults.h"
#include "platform/value.h"
#include "prefs/user_defaults_storage.h"
#include "system/keyring_session.h"

#include <gtest/gtest.h>

namespace {

auto* const kKeyring = new test_support::KeyringSession;
const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(kKeyring);

// The case locks the login keyring; a new daemon unlocks it again for the
// next case or run.
class LockedProxyPasswordKeychain : public ::testing::Test {
protected:
    void TearDown() override { kKeyring->RestartKeyringDaemon(); }
};

TEST_F(LockedProxyPasswordKeychain, ClearPasswordStaysAndStoresRaise)
{
    ProxyPasswordKeyringItem keychain;
    keychain.Store("before the lock");
    test_support::KeyringSession::LockLoginKeyring();
    PreferenceStorageDetail::SetAppValue("ProxyPassword", platform::MakeString("only copy"),
                                         platform::kApplicationDomain);

    EXPECT_FALSE(MoveClearProxyPasswordToKeychain(keychain));
    InstallProxyPasswordKeychainFromKeyring();
    const auto clear = platform::As<platform::String>(
        PreferenceStorageDetail::CopyAppValue("ProxyPassword", platform::kApplicationDomain));
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->utf8(), "only copy");
    EXPECT_FALSE(keychain.Find());
    try {
        keychain.Store("new");
        ADD_FAILURE() << "a locked keyring takes no password";
    } catch (const OSError& error) {
        EXPECT_EQ(error.GetCode(), Utilities::errSecAuthFailed);
    }
}

}  // namespace
