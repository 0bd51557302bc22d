// No keyring at all: the proxy password found in clear stays where it is,
// so it is never lost, nothing is found and storing raises
// errSecNotAvailable.
#include "prefs/proxy_password_keychain.h"

#include "core/error.h"
#include "platform/user_defaults.h"
#include "platform/value.h"
#include "prefs/user_defaults_storage.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(ProxyPasswordKeychainWithoutService, ClearPasswordStaysAndStoresRaise)
{
    // Before the first keyring call, so that no connection was made yet.
    const auto bus = test_support::TestHome() / "no-bus-here";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus.string()).c_str(), 1);
    PreferenceStorageDetail::SetAppValue("ProxyPassword", platform::MakeString("only copy"),
                                         platform::kApplicationDomain);

    InstallProxyPasswordKeychainFromKeyring();
    const auto clear = platform::As<platform::String>(
        PreferenceStorageDetail::CopyAppValue("ProxyPassword", platform::kApplicationDomain));
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->utf8(), "only copy");

    ProxyPasswordKeyringItem keychain;
    EXPECT_FALSE(keychain.Find());
    try {
        keychain.Store("new");
        ADD_FAILURE() << "without a keyring no password can be stored";
    } catch (const OSError& error) {
        EXPECT_EQ(error.GetCode(), Utilities::errSecNotAvailable);
    }
}

}  // namespace
