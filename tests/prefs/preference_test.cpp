/*
 * Checks the life of a single preference. Get walks the storages in the order given and caches the
 * first value the validator accepts. Set changes the cached value and marks it, and the next Get
 * or Flush writes it to the first writable storage. A preference built with true as its last
 * argument writes within Set and reads again on each Get. The earlier tests count storage calls
 * through RecordingStorage; the fixture at the end uses real user defaults and a second process
 * that edits the file.
 */
#include "prefs/preference.h"
#include "prefs/user_defaults_storage.h"

#include "platform/property_list.h"
#include "platform/user_defaults.h"

#include "recording_storage.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <boost/optional/optional_io.hpp>

#include <stdexcept>

namespace {

using namespace boost::placeholders;
using test_support::RecordingStorage;

const std::string kDomain = "com.ludralabs.Ludra.preference-tests";

// AlwaysValid is bound without arguments, and boost::bind ignores the extra int it is called with,
// so the result fits a validator's signature.
boost::function<bool(int)> Any()
{
    return boost::bind(AlwaysValid);
}

TEST(Preference, AConstantDefaultAloneIsSetForTheRunOnly)
{
    {
        Preference<int> setting(ConstantDefaultPreferenceStorage<int>(60), Any(), false);
        EXPECT_EQ(setting.Get(), 60);
        setting.Set(90);
        EXPECT_EQ(setting.Get(), 90);
        // With no writable storage in the chain, flushing neither throws nor loses the value that
        // was set.
        setting.Flush();
        EXPECT_EQ(setting.Get(), 90);
    }
    // Stands for the next start of the program: the first preference is gone, and its 90 was
    // stored nowhere.
    Preference<int> nextRun(ConstantDefaultPreferenceStorage<int>(60), Any(), false);
    EXPECT_EQ(nextRun.Get(), 60);
}

TEST(Preference, ReadsTheChainInOrderUntilTheValidatorAcceptsAValue)
{
    RecordingStorage<short> first, second;
    first.record().value = -1;  // refused by the range
    second.record().value = 7;
    // The lower bound 0 refuses the first storage's -1, the second storage's 7 is accepted, and
    // the constant 3 is not needed.
    Preference<short> setting(first, second, ConstantDefaultPreferenceStorage<short>(3),
                              boost::bind(InRange<short>, _1, 0, 32767), false);
    EXPECT_EQ(setting.Get(), 7);
    EXPECT_EQ(first.record().value, boost::optional<short>(-1)) << "a refused value stays in the store";
    EXPECT_EQ(first.record().writes, 0) << "a value read is never written back";
    EXPECT_EQ(setting.Get(), 7);
    EXPECT_EQ(second.record().reads, 1) << "cached after the first read";
}

TEST(Preference, SetMarksTheValueAndTheNextGetWritesItToTheFirstWritableStorage)
{
    RecordingStorage<int> store, olderKey;
    store.record().value = 5;
    // The leading constant is passed over when choosing where to write. Its 1 does not show up in
    // Get either, because the value from Set is already cached.
    Preference<int> setting(ConstantDefaultPreferenceStorage<int>(1) /* not writable */, store, olderKey,
                            ConstantDefaultPreferenceStorage<int>(0), Any(), false);
    setting.Set(5);  // before any Get, equal to what is stored: still written
    EXPECT_EQ(store.record().writes, 0) << "Set itself writes nothing";
    EXPECT_EQ(setting.Get(), 5);
    EXPECT_EQ(store.record().writes, 1);
    EXPECT_EQ(olderKey.record().writes, 0) << "only the first writable storage is written";
    setting.Set(5);
    setting.Flush();
    EXPECT_EQ(store.record().writes, 1) << "setting the cached value changes nothing";
    EXPECT_EQ(store.record().reads, 0) << "the cached value stands; nothing was read";
}

TEST(Preference, SetDoesNotValidateButTheNextRunSkipsTheRefusedValue)
{
    RecordingStorage<int> store;
    Preference<int> setting(store, ConstantDefaultPreferenceStorage<int>(0), boost::bind(IsOneOf<int>, _1, 0, 1),
                            false);
    setting.Set(9);
    // The validator accepts only 0 and 1, but it is applied to values read from storages, not to
    // the cached 9. This Get also writes the 9 to the store.
    EXPECT_EQ(setting.Get(), 9);
    EXPECT_EQ(store.record().value, 9);
    // Shares the store but starts with an empty cache, so it must read the 9, refuse it and fall
    // back to the default 0.
    Preference<int> nextRun(store, ConstantDefaultPreferenceStorage<int>(0), boost::bind(IsOneOf<int>, _1, 0, 1),
                            false);
    EXPECT_EQ(nextRun.Get(), 0);
    // Falling back does not repair the store: the refused value is left as it was.
    EXPECT_EQ(store.record().value, 9);
}

TEST(Preference, AFailedWriteKeepsTheValuePendingUntilAWriteSucceeds)
{
    RecordingStorage<int> store;
    store.record().failWrites = true;
    Preference<int> setting(store, ConstantDefaultPreferenceStorage<int>(0), Any(), false);
    setting.Set(4);
    // The exception reaches the caller and the change stays marked, so the next Flush tries again
    // without another Set.
    EXPECT_THROW(setting.Flush(), std::runtime_error);
    store.record().failWrites = false;
    setting.Flush();
    EXPECT_EQ(store.record().value, 4);
    // Nothing is pending any more, so the count stays at 1. The failed attempt is not counted as a
    // write either.
    setting.Flush();
    EXPECT_EQ(store.record().writes, 1);
}

TEST(Preference, AChainWithoutAnAcceptableValueIsAFailedAssertion)
{
    // The only value in the chain is 5 and the validator accepts 0 or 1, so Get has nothing to
    // return.
    Preference<int> setting(ConstantDefaultPreferenceStorage<int>(5), boost::bind(IsOneOf<int>, _1, 0, 1), false);
    EXPECT_THROW(setting.Get(), std::logic_error);
    EXPECT_THROW(setting.Get(), std::logic_error) << "nothing was cached";
}

TEST(Preference, ASynchronizedPreferenceWritesThroughAndReadsAfreshOnEveryGet)
{
    RecordingStorage<bool> store;
    Preference<bool> setting(store, ConstantDefaultPreferenceStorage<bool>(false), boost::bind(AlwaysValid), true);
    EXPECT_EQ(setting.Get(), false);
    setting.Set(false);  // the value just read: nothing happens
    EXPECT_EQ(store.record().writes, 0);
    setting.Set(true);
    // No Get or Flush is needed here, unlike with an ordinary preference.
    EXPECT_EQ(store.record().writes, 1);
    EXPECT_EQ(store.record().value, true);
    store.record().value = false;  // changed behind the preference's back
    EXPECT_EQ(setting.Get(), false);
    // A lower bound, so the test does not depend on exactly how often each call synchronizes.
    EXPECT_GE(store.record().synchronizations, 3);
}

class UserDefaultsPreference : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resets on both sides of the removal, since asking for the path uses the domain while the
        // old file may still be there.
        platform::UserDefaults::ResetAllForTesting();
        std::filesystem::remove(platform::UserDefaults::Domain(kDomain).filePath());
        platform::UserDefaults::ResetAllForTesting();
    }

    // Another process writes the domain file.
    static void WriteFromOtherProcess(const std::string& key, int value)
    {
        const auto file = platform::UserDefaults::Domain(kDomain).filePath();
        std::filesystem::create_directories(file.parent_path());
        // Loads the existing file first so that keys written earlier survive. The new content goes
        // to a second file that is then renamed over the old one, so a reader finds either the old
        // list or the complete new one.
        const std::string script = "import plistlib, sys, os\n"
                                   "p = sys.argv[1]\n"
                                   "d = plistlib.load(open(p, 'rb')) if os.path.exists(p) else {}\n"
                                   "d[sys.argv[2]] = int(sys.argv[3])\n"
                                   "plistlib.dump(d, open(p + '.new', 'wb'))\n"
                                   "os.rename(p + '.new', p)\n";
        auto scriptFile = test_support::TestHome() / "write_key.py";
        test_support::WriteFile(scriptFile, script);
        auto result = test_support::RunCommand("/usr/bin/python3 " + scriptFile.string() + " " + file.string() + " " +
                                               key + " " + std::to_string(value));
        ASSERT_EQ(result.status, 0) << "python3 is needed: apt-get install python3";
    }
};

TEST_F(UserDefaultsPreference, AnotherProcessesChangeIsSeenByASynchronizedPreferenceOnly)
{
    WriteFromOtherProcess("DefaultShortcut", 1);
    // Adds to the file made by the previous call; both keys must be present before the first Get.
    WriteFromOtherProcess("CacheTimeout", 1);
    Preference<int> synchronized(UserDefaultsPreferenceStorage<int>("DefaultShortcut", kDomain, true),
                                 ConstantDefaultPreferenceStorage<int>(0), Any(), true);
    Preference<int> ordinary(UserDefaultsPreferenceStorage<int>("CacheTimeout", kDomain, true),
                             ConstantDefaultPreferenceStorage<int>(0), Any(), false);
    EXPECT_EQ(synchronized.Get(), 1);
    EXPECT_EQ(ordinary.Get(), 1);
    // Both keys change on disk in the same way, so the different results below come from the last
    // constructor argument alone.
    WriteFromOtherProcess("DefaultShortcut", 2);
    WriteFromOtherProcess("CacheTimeout", 2);
    EXPECT_EQ(synchronized.Get(), 2);
    EXPECT_EQ(ordinary.Get(), 1) << "an ordinary preference keeps its cached value for the run";
}

TEST_F(UserDefaultsPreference, ASynchronizedSetReachesTheFileAtOnce)
{
    Preference<int> synchronized(UserDefaultsPreferenceStorage<int>("DefaultShortcut", kDomain, true),
                                 ConstantDefaultPreferenceStorage<int>(0), Any(), true);
    synchronized.Set(3);
    // Parses the file directly, because asking UserDefaults could return the value from memory and
    // prove nothing about the disk.
    auto file = platform::ReadPropertyListFile(platform::UserDefaults::Domain(kDomain).filePath());
    ASSERT_TRUE(file);
    auto stored = platform::As<platform::Dictionary>(file.value)->find("DefaultShortcut");
    ASSERT_TRUE(platform::As<platform::Number>(stored));
    EXPECT_EQ(platform::As<platform::Number>(stored)->toInt32(), 3);
}

TEST_F(UserDefaultsPreference, AnOrdinaryPreferenceWritesToTheUserDefaultsButNotToDisk)
{
    Preference<int> ordinary(UserDefaultsPreferenceStorage<int>("CacheTimeout", kDomain, true),
                             ConstantDefaultPreferenceStorage<int>(60), Any(), false);
    ordinary.Set(30);
    // Hands the value to the domain in memory, where other readers in this process can find it; an
    // ordinary preference does not ask for synchronization.
    ordinary.Flush();
    EXPECT_EQ(platform::As<platform::Number>(platform::UserDefaults::Domain(kDomain).copyValue("CacheTimeout"))
                  ->toInt32(),
              30);
    // The fixture removed the file beforehand, so its presence here would mean that Flush had
    // written to disk.
    EXPECT_FALSE(std::filesystem::exists(platform::UserDefaults::Domain(kDomain).filePath()));
}

}  // namespace
