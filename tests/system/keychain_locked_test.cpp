// A keyring that is there but locked: the user has not granted access, so
// every lookup and store gives an empty result and nothing is raised.
#include "system/keychain.h"

#include "system/keyring_session.h"

#include <boost/optional/optional_io.hpp>
#include <gtest/gtest.h>

namespace {

using namespace Utilities;

auto* const kKeyring = new test_support::KeyringSession;
const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(kKeyring);

// The case locks the login keyring; a new daemon unlocks it again for the
// next case or run.
class LockedKeychain : public ::testing::Test {
protected:
    void TearDown() override { kKeyring->RestartKeyringDaemon(); }
};

TEST_F(LockedKeychain, GivesEmptyResultsAndNoErrors)
{
    const KeychainRef keychain = CopyDefaultKeychain();
    const auto item = AddInternetPassword(keychain, "locked.example.com", "hank", "", 21, kSecProtocolTypeFTP,
                                          kSecAuthenticationTypeDefault, "before", true);
    ASSERT_TRUE(item);

    test_support::KeyringSession::LockLoginKeyring();

    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_FALSE(FindInternetPassword("locked.example.com", "hank", "", 21, kSecProtocolTypeFTP,
                                          kSecAuthenticationTypeDefault));
        EXPECT_FALSE(item->CopyPassword());
        EXPECT_FALSE(ModifyKeychainPassword(*item, "changed"));
        EXPECT_FALSE(AddInternetPassword(keychain, "locked.example.com", "hank", "", 21, kSecProtocolTypeFTP,
                                         kSecAuthenticationTypeDefault, "again", true));
        EXPECT_FALSE(AddInternetPassword(keychain, "new.example.com", "ivy", "", 21, kSecProtocolTypeFTP,
                                         kSecAuthenticationTypeDefault, "new", true));
    }
}

}  // namespace
