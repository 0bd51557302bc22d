// The program's marks on keychain items, on a real keyring
// (keyring_session.h).
#include "system/applications_processes.h"

#include "system/application_lookup.h"
#include "system/keyring_session.h"

#include <boost/optional/optional_io.hpp>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Utilities;

const auto* const kKeyring = ::testing::AddGlobalTestEnvironment(new test_support::KeyringSession);

constexpr OSType kOtherCreator = 0x4F746852;  // 'OthR'

KeychainItemRef Store(const std::string& server)
{
    auto item = AddInternetPassword(CopyDefaultKeychain(), server, "kim", "", 21, kSecProtocolTypeFTP,
                                    kSecAuthenticationTypeDefault, "pw", true);
    EXPECT_TRUE(item);
    return item.value_or(KeychainItemRef(""));
}

std::string LabelOf(const std::string& server)
{
    return test_support::RunCommand("secret-tool search --all server " + server + " 2>&1").output;
}

TEST(KeychainMarks, MarkedItemsCarryTheProgramsIconAndDescription)
{
    const KeychainItemRef item = Store("mark.example.com");
    markKeychainItem(item);
    EXPECT_EQ(item.GetCustomIconCreator(), kLudraSignature);
    EXPECT_EQ(item.GetCustomIconType(), kProcessTypeApplication);
    EXPECT_NE(LabelOf("mark.example.com").find("label = Ludra password"), std::string::npos);
    EXPECT_EQ(item.CopyPassword(), std::string("pw"));

    markKeychainItem(boost::none);
    refreshKeychainItemMark(boost::none);
}

TEST(KeychainMarks, RefreshRenewsOnlyTheProgramsOwnItems)
{
    const KeychainItemRef own = Store("own.example.com");
    markKeychainItem(own);
    own.SetDescription("stale text");
    refreshKeychainItemMark(own);
    EXPECT_NE(LabelOf("own.example.com").find("label = Ludra password"), std::string::npos);

    const KeychainItemRef other = Store("other.example.com");
    other.SetCustomIcon(kOtherCreator, kProcessTypeApplication);
    other.SetDescription("another program's");
    const KeychainItemRef unmarked = Store("unmarked.example.com");
    unmarked.SetDescription("plain");
    refreshKeychainItemMark(other);
    refreshKeychainItemMark(unmarked);
    EXPECT_NE(LabelOf("other.example.com").find("label = another program's"), std::string::npos);
    EXPECT_EQ(other.GetCustomIconCreator(), kOtherCreator);
    EXPECT_NE(LabelOf("unmarked.example.com").find("label = plain"), std::string::npos);
    EXPECT_FALSE(unmarked.GetCustomIconCreator());
}

}  // namespace
