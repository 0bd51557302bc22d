// A preference set to a value for a test's scope, and put back after.
#pragma once

#include "prefs/preference.h"

namespace test_support {

template <class T>
class ScopedPreference {
public:
    ScopedPreference(Preference<T>& preference, T value) : mPreference(preference), mOld(preference.Get())
    {
        preference.Set(value);
    }
    ~ScopedPreference() { mPreference.Set(mOld); }
    ScopedPreference(const ScopedPreference&) = delete;
    ScopedPreference& operator=(const ScopedPreference&) = delete;

private:
    Preference<T>& mPreference;
    T mOld;
};

}  // namespace test_support
