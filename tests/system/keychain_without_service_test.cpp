// No keyring at all (no session bus to reach one on): lookups find nothing,
// stores fail with errSecNotAvailable, and the password is kept nowhere.
#include "system/keychain.h"

#include "core/error.h"
#include "support/test_home.h"

#include <boost/optional/optional_io.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using namespace Utilities;

// Returns 0 when nothing is thrown, so an operation that wrongly succeeds fails the comparison
// with errSecNotAvailable. Only lambdas without captures convert to this plain function pointer.
int32_t CodeOf(void (*operation)())
{
    try {
        operation();
    } catch (const OSError& error) {
        return error.GetCode();
    }
    return 0;
}

// Finds the text only where its bytes stand together unchanged in a regular file; the files are
// read in binary.
bool AnyFileHolds(const std::filesystem::path& folder, const std::string& text)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (contents.find(text) != std::string::npos) return true;
    }
    return false;
}

TEST(KeychainWithoutService, LookupsFindNothingAndStoresFailClearly)
{
    // Before the first keychain call, so that no connection was made yet.
    const auto bus = test_support::TestHome() / "no-bus-here";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus.string()).c_str(), 1);

    // Repeated so that later calls, made after a failed connection, must also report nothing found
    // instead of raising.
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_FALSE(FindInternetPassword("nokeyring.example.com", "jo", "", 21, kSecProtocolTypeFTP,
                                          kSecAuthenticationTypeDefault));
    }
    EXPECT_EQ(CodeOf([] { CopyDefaultKeychain(); }), errSecNotAvailable);
    // The keychain reference is built by hand, because CopyDefaultKeychain itself raises here and
    // the store would not be reached.
    EXPECT_EQ(CodeOf([] {
                  AddInternetPassword(KeychainRef("/org/freedesktop/secrets/collection/login"),
                                      "nokeyring.example.com", "jo", "", 21, kSecProtocolTypeFTP,
                                      kSecAuthenticationTypeDefault, "never-in-clear-4711", true);
              }),
              errSecNotAvailable);
    // The unusual password text makes a chance match unlikely, so a hit would mean the failed
    // store left it on disk.
    EXPECT_FALSE(AnyFileHolds(test_support::TestHome(), "never-in-clear-4711"));
}

}  // namespace
