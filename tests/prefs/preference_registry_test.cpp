/*
 * Checks how the program-wide list of preferences behaves: which preferences it holds, in what
 * order, and what saving, loading and resetting do to them. Four global preferences stay
 * registered throughout, each over a storage whose record counts reads, writes and
 * synchronizations and can be told to fail. The fixture clears the preferences' cached state and
 * those records before each test, so expected counts start from zero. Tests put values straight
 * into a record to play the part of a store filled earlier.
 */
#include "prefs/preference.h"

#include "recording_storage.h"

#include <gtest/gtest.h>

#include <boost/optional/optional_io.hpp>

#include <algorithm>
#include <stdexcept>

namespace {

using test_support::RecordingStorage;

// Program-wide preferences, as the system builds them; each keeps a handle on
// its storage's record.
RecordingStorage<int> gFirstStore, gFailingStore, gThirdStore, gSynchronizedStore;
// The stores are defined above the preferences because globals in one file are constructed from
// top to bottom and destroyed in reverse. The defaults 1 to 4 differ, so a wrong result shows
// whose default was used.
Preference<int> gFirst(gFirstStore, ConstantDefaultPreferenceStorage<int>(1), boost::bind(AlwaysValid), false);
Preference<int> gFailing(gFailingStore, ConstantDefaultPreferenceStorage<int>(2), boost::bind(AlwaysValid), false);
Preference<int> gThird(gThirdStore, ConstantDefaultPreferenceStorage<int>(3), boost::bind(AlwaysValid), false);
Preference<int> gSynchronized(gSynchronizedStore, ConstantDefaultPreferenceStorage<int>(4), boost::bind(AlwaysValid),
                              true);

// Finds an entry by address, not by value. A preference that is not registered gives the
// registry's size.
size_t Position(const PreferenceBase& preference)
{
    auto& registry = GetPreferenceRegistry();
    return static_cast<size_t>(std::find(registry.begin(), registry.end(), &preference) - registry.begin());
}

// Each test starts as a fresh run would: nothing read, set or counted.
class PreferenceRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetPreferencesForTesting();
        // Assigning an empty record also clears the stored value and failWrites, so a failure
        // arranged in one test does not reach the next.
        for (auto* store : {&gFirstStore, &gFailingStore, &gThirdStore, &gSynchronizedStore}) store->record() = {};
    }
};

TEST_F(PreferenceRegistry, SavingPreferencesNeverReadWritesNothingButSynchronizes)
{
    SaveAllPreferences();
    EXPECT_EQ(gFirstStore.record().writes + gFailingStore.record().writes + gThirdStore.record().writes +
                  gSynchronizedStore.record().writes,
              0);
    EXPECT_EQ(gFirstStore.record().synchronizations, 0);
    // The last constructor argument, true for this preference alone, makes saving synchronize the
    // storage even with nothing to write.
    EXPECT_EQ(gSynchronizedStore.record().synchronizations, 1);
}

TEST_F(PreferenceRegistry, ListsPreferencesInConstructionOrder)
{
    EXPECT_LT(Position(gFirst), Position(gFailing));
    EXPECT_LT(Position(gFailing), Position(gThird));
    EXPECT_LT(Position(gThird), Position(gSynchronized));
    // If this last preference were missing, its position would equal the size and still pass the
    // comparison above.
    EXPECT_LT(Position(gSynchronized), GetPreferenceRegistry().size());
}

TEST_F(PreferenceRegistry, APreferenceThatGoesLeavesTheRegistry)
{
    const size_t before = GetPreferenceRegistry().size();
    {
        RecordingStorage<int> store;
        Preference<int> local(store, ConstantDefaultPreferenceStorage<int>(5), boost::bind(AlwaysValid), false);
        EXPECT_EQ(GetPreferenceRegistry().size(), before + 1);
        // Leaves a change pending when the preference is destroyed, so a stale entry would give
        // the later save something to write.
        local.Set(6);
    }
    EXPECT_EQ(GetPreferenceRegistry().size(), before);
    EXPECT_NO_THROW(SaveAllPreferences()) << "no entry is left for the preference that is gone";
}

TEST_F(PreferenceRegistry, ResetForgetsValuesAndPendingChanges)
{
    gFirst.Set(10);
    ResetPreferencesForTesting();
    // Changes the store directly: a cached value left over from Set would make the Get below
    // return 10.
    gFirstStore.record().value = 11;
    EXPECT_EQ(gFirst.Get(), 11) << "read afresh";
    SaveAllPreferences();
    EXPECT_EQ(gFirstStore.record().writes, 0) << "the forgotten change is not written";
}

TEST_F(PreferenceRegistry, LoadAllPreferencesLoadsEveryOne)
{
    gThirdStore.record().value = 30;
    LoadAllPreferences();
    // The one read comes from the bulk load; the Get that follows is answered with the value
    // loaded then.
    EXPECT_EQ(gThirdStore.record().reads, 1);
    EXPECT_EQ(gThird.Get(), 30);
    // This store holds no value, so loading falls through to the constant default.
    EXPECT_EQ(gFirst.Get(), 1);
}

TEST_F(PreferenceRegistry, AFailingPreferenceDoesNotStopTheOthersFromBeingSaved)
{
    gFirst.Set(10);
    gFailing.Set(20);
    gThird.Set(31);
    gFailingStore.record().failWrites = true;
    // The failing preference sits between the other two in registry order, so the third one's
    // value shows whether the pass continued after the failure.
    EXPECT_THROW(SaveAllPreferences(), std::runtime_error) << "the first failure is reported";
    EXPECT_EQ(gFirstStore.record().value, 10);
    EXPECT_EQ(gThirdStore.record().value, 31) << "saved although an earlier preference failed";

    gFailingStore.record().failWrites = false;
    SaveAllPreferences();
    EXPECT_EQ(gFailingStore.record().value, 20) << "the failed value stayed pending";
}

}  // namespace
