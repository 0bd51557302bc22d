// Loading at start-up and saving at quit, against the real table of
// preferences and the user defaults in the test home. LoadPreferences runs
// once per process, so each start-up is tried in a child process of its own.
#include "prefs/preference_loading.h"

#include "prefs/preference.h"
#include "prefs/preference_validators.h"
#include "prefs/preferences_table.h"
#include "prefs/recording_storage.h"

#include "platform/user_defaults.h"
#include "support/child_checks.h"
#include "support/headless_services.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using test_support::Check;
using test_support::Finish;

// A preference whose store refuses writes while the test says so.
test_support::RecordingStorage<int> gRefusingStore;
Preference<int> RefusingPreference(gRefusingStore, ConstantDefaultPreferenceStorage<int>(0), boost::bind(AlwaysValid),
                                   false);

platform::UserDefaults& Domain()
{
    return platform::UserDefaults::Domain(platform::kApplicationDomain);
}

// The value under the key in the domain's file, as python's plistlib reads it.
std::string StoredByPlistlib(const std::string& key)
{
    const auto result = test_support::RunCommand(
        "python3 -c 'import plistlib, sys; print(plistlib.load(open(sys.argv[1], \"rb\")).get(sys.argv[2]))' '" +
        Domain().filePath().string() + "' " + key);
    return result.status == 0 ? result.output.substr(0, result.output.find('\n')) : "(unreadable)";
}

// A child process starts as a new run would, not with what the tests before
// it left in the parent's preferences.
void StartFresh()
{
    ResetPreferencesForTesting();
    platform::UserDefaults::ResetAllForTesting();
}

// Makes a folder refuse new entries, even to root, for its lifetime.
class RefusingFolder {
public:
    explicit RefusingFolder(fs::path folder) : mFolder(std::move(folder)) { Set(true); }
    ~RefusingFolder() { Set(false); }

private:
    void Set(bool refuse)
    {
        if (::geteuid() != 0) {
            fs::permissions(mFolder, refuse ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_all,
                            fs::perm_options::replace);
            return;
        }
        const int descriptor = ::open(mFolder.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(descriptor, 0);
        int flags = 0;
        ASSERT_EQ(::ioctl(descriptor, FS_IOC_GETFLAGS, &flags), 0);
        flags = refuse ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        EXPECT_EQ(::ioctl(descriptor, FS_IOC_SETFLAGS, &flags), 0);
        ::close(descriptor);
    }

    fs::path mFolder;
};

class PreferenceSaving : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_support::InstallHeadlessServices();
        ResetPreferencesForTesting();
        gRefusingStore.record().failWrites = false;
    }
    void TearDown() override { gRefusingStore.record().failWrites = false; }
};

TEST(PreferenceLoading, StartUpLoadsOnceAndOnlyReads)
{
    EXPECT_EXIT(
        {
            StartFresh();
            std::string problems;
            Domain().setValue("CacheTimeout", platform::Number::CreateInt32(33));
            Check(problems, !Domain().synchronize(), "the stored values were not written");
            LoadPreferences();
            Check(problems, CacheTimeout.Get() == 33, "the stored CacheTimeout was not loaded");

            Domain().setValue("CacheTimeout", platform::Number::CreateInt32(44));
            LoadPreferences();  // the second call does nothing
            Check(problems, CacheTimeout.Get() == 33, "a second start-up loaded again");
            Finish(problems);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(PreferenceLoading, FancyTransfersFollowThePreferenceUntilTheEngineTurnsThemOff)
{
    EXPECT_EXIT(
        {
            StartFresh();
            std::string problems;
            FancyTransfers.Set(false);
            Check(problems, !fancy_transfers_enabled(), "on while the preference is off");
            FancyTransfers.Set(true);
            Check(problems, fancy_transfers_enabled(), "off while the preference is on");
            disable_fancy_transfers();
            Check(problems, !fancy_transfers_enabled(), "on after the engine turned them off");
            Check(problems, FancyTransfers.Get(), "turning them off changed the preference");
            Finish(problems);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(PreferenceSaving, QuitWritesTheDomainThatPlistlibReads)
{
    CacheTimeout.Set(90);
    TranscriptVisible.Set(true);
    EXPECT_EQ(SavePreferences(), 0);
    EXPECT_EQ(StoredByPlistlib("CacheTimeout"), "90");
    EXPECT_EQ(StoredByPlistlib("TranscriptVisible"), "True");
    EXPECT_TRUE(test_support::RecordedAlerts().empty());

    EXPECT_EQ(SavePreferences(), 0);  // nothing left to write
    EXPECT_TRUE(test_support::RecordedAlerts().empty());
}

TEST_F(PreferenceSaving, FailingPreferenceDoesNotKeepTheOthersFromTheDisk)
{
    gRefusingStore.record().failWrites = true;
    RefusingPreference.Set(7);
    CacheTimeout.Set(75);
    EXPECT_EQ(SavePreferences(), -50);
    EXPECT_EQ(StoredByPlistlib("CacheTimeout"), "75");
    ASSERT_EQ(test_support::RecordedAlerts().size(), 1u);
    EXPECT_EQ(test_support::RecordedAlerts()[0].message.rfind("Preferences could not be saved because", 0), 0u)
        << test_support::RecordedAlerts()[0].message;

    gRefusingStore.record().failWrites = false;
    test_support::ClearRecordedCalls();
    EXPECT_EQ(SavePreferences(), 0);  // the refused value was kept pending and is written now
    EXPECT_TRUE(gRefusingStore.record().value == 7);
    EXPECT_TRUE(test_support::RecordedAlerts().empty());
}

TEST_F(PreferenceSaving, DomainThatCannotBeWrittenIsReported)
{
    // Another value stored first, so that 45 is a change whatever an
    // earlier case left in the domain.
    CacheTimeout.Set(44);
    ASSERT_EQ(SavePreferences(), 0);
    CacheTimeout.Set(45);
    OSErr status = 0;
    {
        RefusingFolder refusing(Domain().filePath().parent_path());
        status = SavePreferences();
    }
    EXPECT_NE(status, 0);
    EXPECT_EQ(test_support::RecordedAlerts().size(), 1u);
    test_support::ClearRecordedCalls();
    EXPECT_EQ(SavePreferences(), 0);  // still pending, written once the folder takes it
    EXPECT_EQ(StoredByPlistlib("CacheTimeout"), "45");
}

TEST(PreferenceLoading, LegacyTypeFlagsPackOneSwitchPerByte)
{
    EXPECT_EQ(PackLegacyTypeFlags(), 0x0101010101u);
    LegacyMacBinaryAutoDecode.Set(false);
    EXPECT_EQ(PackLegacyTypeFlags(), 0x0101000101u);
    LegacyMacBinaryAutoDecode.Set(true);
}

}  // namespace
