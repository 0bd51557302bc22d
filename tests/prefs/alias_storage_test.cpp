/*
 * Exercises preference storages against the places they read from: the user defaults, an
 * environment variable, resource forks built for the test, and a keychain held in memory. Each
 * test makes a storage for one key, variable or resource field and checks what Read, Write or
 * IsWritable does. An empty optional means that no value is stored, which is kept apart from a
 * stored value that is itself empty. The variable and the installed keychain belong to the whole
 * process, so the tests that set them clear them at the end.
 */
#include "prefs/alias_storage.h"
#include "prefs/environment_storage.h"
#include "prefs/legacy_text_storage.h"
#include "prefs/proxy_password_storage.h"
#include "system/resource_map.h"

#include "core/error.h"
#include "platform/user_defaults.h"
#include "support/resource_fork_builder.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <boost/optional/optional_io.hpp>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using test_support::BuildResourceFork;
using test_support::MakeScratchFolder;
using test_support::WriteFile;
using Utilities::Alias;
using Utilities::FileRef;

namespace {

const std::string kDomain = platform::kApplicationDomain;
constexpr uint32_t kType = 0x50524546;  // 'PREF'


TEST(AliasStorage, AnAliasStoredInTheUserDefaultsResolvesToTheSameItem)
{
    const fs::path folder = MakeScratchFolder("downloads");
    const Alias alias{FileRef(folder.string(), false)};
    UserDefaultsPreferenceStorage<Alias> storage("StoredAlias", kDomain, true);
    storage.Write(alias);
    // A false result means success. The domain must reach the disk before the reset drops the copy
    // in memory, so that the reads below depend on the file.
    ASSERT_FALSE(platform::UserDefaults::Domain(kDomain).synchronize());
    platform::UserDefaults::ResetAllForTesting();

    EXPECT_TRUE(platform::As<platform::Data>(platform::UserDefaults::Domain(kDomain).copyValue("StoredAlias")));
    const boost::optional<Alias> read = storage.Read();
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(*read == alias);
    EXPECT_EQ(read->Resolve()->GetPath(), folder.string());

    // "None chosen" is kept as such, not as a missing key.
    storage.Write(Alias());
    // The optional is set while the alias in it is empty, so a reader can tell a choice of nothing
    // from no choice.
    ASSERT_TRUE(storage.Read().has_value());
    EXPECT_TRUE(storage.Read()->IsEmpty());

    // A value of the wrong kind under the key reads as no value instead of failing.
    platform::UserDefaults::Domain(kDomain).setValue("StoredAlias", platform::MakeString("text"));
    EXPECT_FALSE(storage.Read().has_value());
}

TEST(EnvironmentStorage, TheVariableGivesAFolderMadeWhenMissingOrNothing)
{
    const fs::path scratch = MakeScratchFolder();
    WriteFile(scratch / "a file", "");
    struct Case {
        const char* label;
        std::optional<std::string> value;  // none: unset
        bool yieldsFolder;
    };
    const Case cases[] = {
        {"unset", std::nullopt, false},
        {"empty", std::string(), false},
        {"existing folder", scratch.string(), true},
        {"missing folders", (scratch / "made" / "on" / "demand").string(), true},
        {"a file", (scratch / "a file").string(), false},
        {"below a file", (scratch / "a file" / "sub").string(), false},
    };
    // One storage serves all rows, so Read has to look at the variable anew each time.
    EnvironmentPreferenceStorage<Alias> storage("LudraTestDownloadFolder");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.value) {
            ::setenv("LudraTestDownloadFolder", c.value->c_str(), 1);
        } else {
            ::unsetenv("LudraTestDownloadFolder");
        }
        const boost::optional<Alias> read = storage.Read();
        ASSERT_EQ(read.has_value(), c.yieldsFolder);
        if (c.yieldsFolder) {
            // For the "missing folders" row, Read itself creates all three levels; a path that is
            // a file or lies below one cannot become a folder and yields nothing.
            EXPECT_TRUE(fs::is_directory(*c.value));
            EXPECT_EQ(read->Resolve()->GetPath(), *c.value);
        }
    }
    ::unsetenv("LudraTestDownloadFolder");
    EXPECT_FALSE(storage.IsWritable());
}

TEST(LegacyTextStorage, ATextFieldRunsFromItsOffsetToNulOrTheEnd)
{
    // The storages below are given only type, id and offset, so they find their bytes through this
    // opened file, which must outlive them.
    Utilities::ScopedResourceFile file(*Utilities::ResourceMap::Parse(BuildResourceFork({
        {kType, 1, "Geneva"},
        {kType, 2, std::string("ab\0cd", 5)},
        {kType, 3, "1234"},
        {kType, 4, "caf\x8E"},  // Mac Roman
    })));
    struct Case {
        int16_t id;
        uint64_t offset;
        boost::optional<std::string> text;
    };
    // Resource 3 has four bytes: offset 4 is exactly its end and gives an empty text, while offset
    // 5 lies beyond it and gives none, as does the absent id 9. Resource 2 stops at its NUL, so
    // "cd" is not read.
    const Case cases[] = {
        {1, 0, std::string("Geneva")}, {2, 0, std::string("ab")},        {3, 4, std::string()},
        {3, 5, boost::none},           {4, 0, std::string("caf\xC3\xA9")}, {9, 0, boost::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " at " + std::to_string(c.offset));
        EXPECT_EQ(ResourcePreferenceStorage<std::string>(kType, c.id, c.offset, true).Read(), c.text);
    }
}

// Stands in for the keychain: keeps one password in memory.
class FakeKeychain : public ProxyPasswordKeychain {
public:
    // Gives nothing until the first Store, like a keychain without an entry.
    std::optional<std::string> Find() override { return mPassword; }
    void Store(const std::string& password) override { mPassword = password; }
    // Public so that a test can see what was stored without going through the storage.
    std::optional<std::string> mPassword;
};

TEST(ProxyPasswordStorage, TheLegacyFieldIsUnscrambledAsItIsRead)
{
    // Scrambling is its own inverse and keeps the length, which is why the same function can
    // prepare the scrambled fields below.
    EXPECT_EQ(obscureString(obscureString("s3cret pass")), "s3cret pass");
    EXPECT_EQ(obscureString("s3cret pass").size(), 11u);
    EXPECT_NE(obscureString("s3cret pass"), "s3cret pass");

    // Scrambled bytes above 127 survive: the field is unscrambled before it is read as Mac Roman.
    Utilities::ScopedResourceFile file(*Utilities::ResourceMap::Parse(
        BuildResourceFork({{kType, 69, obscureString("hunter2")}, {kType, 71, obscureString("caf\x8E")}})));
    EXPECT_EQ(ProxyPasswordPreferenceStorage(kType, 69, 0, true).Read(), std::string("hunter2"));
    // Byte 8E is é in Mac Roman and comes back as the two UTF-8 bytes C3 A9.
    EXPECT_EQ(ProxyPasswordPreferenceStorage(kType, 71, 0, true).Read(), std::string("caf\xC3\xA9"));
    // The fork has no resource 70, so there is no password, not an empty one.
    EXPECT_FALSE(ProxyPasswordPreferenceStorage(kType, 70, 0, true).Read().has_value());
    EXPECT_FALSE(ProxyPasswordPreferenceStorage(kType, 69, 0, true).IsWritable());
}

TEST(ProxyPasswordStorage, AClearTextPasswordMovesIntoTheKeychainWhenWritten)
{
    auto& defaults = platform::UserDefaults::Domain(kDomain);
    defaults.setValue("ClearProxyPassword", platform::MakeString("from an earlier run"));
    ProxyPasswordKeychainStorage storage("ClearProxyPassword", kDomain);

    // Without a keychain nothing can be stored, and the clear copy stays.
    InstallProxyPasswordKeychain(nullptr);
    EXPECT_EQ(storage.Read(), std::string("from an earlier run"));
    EXPECT_THROW(storage.Write("new"), OSError);
    EXPECT_TRUE(defaults.copyValue("ClearProxyPassword"));

    auto keychain = std::make_shared<FakeKeychain>();
    InstallProxyPasswordKeychain(keychain);
    // The new keychain is still empty, so Read falls back to the clear copy.
    EXPECT_EQ(storage.Read(), std::string("from an earlier run"));
    storage.Write("new secret");
    EXPECT_EQ(keychain->mPassword, std::string("new secret"));
    // A successful write also removes the clear copy, so the password is no longer left readable
    // in the defaults.
    EXPECT_FALSE(defaults.copyValue("ClearProxyPassword"));
    EXPECT_EQ(storage.Read(), std::string("new secret"));

    // An empty password is a stored value: Read gives an empty string, not an empty optional.
    storage.Write("");
    EXPECT_EQ(storage.Read(), std::string());
    // Uninstalls the keychain so that later tests in this process do not find its password.
    InstallProxyPasswordKeychain(nullptr);
}

}  // namespace
