// A fixture for tests of the program's preferences: each test starts as a
// new run on a new machine would, whatever the tests before it did. No
// preference holds a value, the application's domain is empty on disk and
// in memory, and no keychain is installed.
#pragma once

#include "prefs/preference.h"
#include "prefs/proxy_password_storage.h"

#include "platform/user_defaults.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace test_support {

class FreshPreferences : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetPreferencesForTesting();
        platform::UserDefaults::ResetAllForTesting();
        std::filesystem::remove(platform::UserDefaults::Domain(platform::kApplicationDomain).filePath());
        platform::UserDefaults::ResetAllForTesting();
        InstallProxyPasswordKeychain(nullptr);
    }
    void TearDown() override { InstallProxyPasswordKeychain(nullptr); }
};

}  // namespace test_support
