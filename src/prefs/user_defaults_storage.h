// The user-defaults storage: a preference kept under a key of the user
// defaults of a preferences domain, in the stored form of its type:
//
//   short           number of 16 bits     unsigned short  number of 32 bits
//   int             number of 32 bits     unsigned int    number of 64 bits
//   long long       number of 64 bits     double          real of 64 bits
//   bool            boolean (a number reads as true when not 0)
//   Rect            dictionary "Top" "Left" "Bottom" "Right", numbers of 16 bits
//   std::string     string; data when the text holds a NUL byte or is not UTF-8
//
// Reading accepts any number for the numeric types and cuts it to the type's
// width; a missing key or a value of another kind reads as nothing. The only
// writable kind of storage; nothing is written to disk until Synchronize.
#pragma once

#include "prefs/preference_storage.h"
#include "prefs/rect.h"

#include "platform/value.h"

#include <cstdint>
#include <string>

// The stored form of a value, and the value of a stored form (nothing for a
// form that does not hold a T). Defined for the value types listed above.
template <class T>
platform::ValueRef ToStoredPreferenceValue(const T& value);
template <class T>
boost::optional<T> FromStoredPreferenceValue(const platform::ValueRef& stored);

#define LUDRA_DECLARE_STORED_PREFERENCE_FORM(T)                                   \
    template <>                                                                   \
    platform::ValueRef ToStoredPreferenceValue<T>(const T& value);                \
    template <>                                                                   \
    boost::optional<T> FromStoredPreferenceValue<T>(const platform::ValueRef& stored);
LUDRA_DECLARE_STORED_PREFERENCE_FORM(short)
LUDRA_DECLARE_STORED_PREFERENCE_FORM(unsigned short)
LUDRA_DECLARE_STORED_PREFERENCE_FORM(int)
LUDRA_DECLARE_STORED_PREFERENCE_FORM(unsigned int)
LUDRA_DECLARE_STORED_PREFERENCE_FORM(long long)
LUDRA_DECLARE_STORED_PREFERENCE_FORM(double)
LUDRA_DECLARE_STORED_PREFERENCE_FORM(bool)
LUDRA_DECLARE_STORED_PREFERENCE_FORM(Rect)
LUDRA_DECLARE_STORED_PREFERENCE_FORM(std::string)
#undef LUDRA_DECLARE_STORED_PREFERENCE_FORM

namespace PreferenceStorageDetail {
platform::ValueRef CopyAppValue(const std::string& key, const std::string& applicationID);
void SetAppValue(const std::string& key, const platform::ValueRef& value, const std::string& applicationID);
void SynchronizeDomain(const std::string& applicationID);
void EditSyncList(const std::string& key, const std::string& applicationID, bool allowSync);
// Counts the runs a test started afresh (ResetPreferencesForTesting); each
// storage edits the sync list once per run.
uint64_t CurrentRun();
void StartNewRun();
}  // namespace PreferenceStorageDetail

template <class T>
class UserDefaultsPreferenceStorage : public PreferenceStoragePolicy<T> {
public:
    // The key's entry on the domain's list of keys that preference syncing
    // leaves alone is edited (removed with allowSync, added without) when the
    // storage is first used, not here: storages are built during static
    // initialisation, before the program's environment (and so the folder of
    // the user defaults) is final, and the edit reaches the disk only with
    // the domain's next synchronisation either way.
    UserDefaultsPreferenceStorage(const std::string& key, const std::string& applicationID, bool allowSync)
        : mApplicationID(applicationID), mKey(key), mAllowSync(allowSync)
    {
    }

    boost::optional<T> Read() override
    {
        EditSyncListOnce();
        return FromStoredPreferenceValue<T>(PreferenceStorageDetail::CopyAppValue(mKey, mApplicationID));
    }

    void Write(const T& value) const override
    {
        EditSyncListOnce();
        PreferenceStorageDetail::SetAppValue(mKey, ToStoredPreferenceValue(value), mApplicationID);
    }

    bool IsWritable() override { return true; }

    void Synchronize() override
    {
        EditSyncListOnce();
        PreferenceStorageDetail::SynchronizeDomain(mApplicationID);
    }

    const std::string& key() const { return mKey; }

private:
    void EditSyncListOnce() const
    {
        const uint64_t run = PreferenceStorageDetail::CurrentRun();
        if (mSyncListEditedIn == run) return;
        mSyncListEditedIn = run;
        PreferenceStorageDetail::EditSyncList(mKey, mApplicationID, mAllowSync);
    }

    std::string mApplicationID;
    std::string mKey;
    bool mAllowSync;
    mutable uint64_t mSyncListEditedIn = 0;
};
