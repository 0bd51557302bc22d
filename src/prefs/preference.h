// A typed, program-wide setting: an ordered chain of storages to read its
// value from, a validator that decides which stored value may be used, and a
// synchronize flag (write through at once and read afresh on every use).
// The value is cached after the first read; a new value is written to the
// first writable storage only. Every preference registers itself, so that
// start-up can load all of them and quitting can save all of them.
//
//     Preference<short> CacheTimeout(
//         UserDefaultsPreferenceStorage<short>("CacheTimeout", platform::kApplicationDomain, true),
//         ConstantDefaultPreferenceStorage<short>(60),
//         boost::bind(InRange<short>, _1, 0, 32767), false);
//     short seconds = CacheTimeout.Get();
//     CacheTimeout.Set(90);
#pragma once

#include "prefs/preference_storage.h"
#include "prefs/preference_validators.h"

#include <boost/function.hpp>
#include <boost/make_shared.hpp>
#include <boost/noncopyable.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include <list>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

// The untyped side of every preference, for the registry.
class PreferenceBase {
public:
    PreferenceBase();           // registers this preference
    virtual ~PreferenceBase();  // and takes it off the registry again
    PreferenceBase(const PreferenceBase&) = delete;
    PreferenceBase& operator=(const PreferenceBase&) = delete;

    virtual void Flush() = 0;
    virtual void Load() const = 0;
    virtual void Save() const = 0;
    // Drops the cached value and any change not yet written, so that the
    // next Get reads the storages afresh.
    virtual void Forget() = 0;
    // False when a storage of the chain is read on first use only.
    virtual bool IsLoadedAtStart() const = 0;
};

// Every preference alive, in construction order. The program's preferences
// live until exit; one that a test builds for a while leaves when it goes.
std::vector<PreferenceBase*>& GetPreferenceRegistry();
void RegisterPreference(PreferenceBase* preference);

// For tests, which must not depend on what an earlier test set or read:
// every registered preference forgets its value (Forget).
void ResetPreferencesForTesting();

// Loads every registered preference that is loaded at start, in
// registration order; a preference that throws ends the loop and the
// exception reaches the caller.
void LoadAllPreferences();
// Flushes every registered preference in registration order. A preference
// that throws is logged and the others are still saved; the first failure
// is then rethrown, so that no later change is lost to an earlier failure.
void SaveAllPreferences();

// Fails the assertion "false" for a preference whose chain yields no
// acceptable value; never returns.
[[noreturn]] void FailPreferenceWithoutValue(const char* function, const char* file, long line);

template <class T>
class Preference : private boost::noncopyable, public PreferenceBase {
public:
    using Validator = boost::function<bool(T)>;

    // Arguments: one to six storages in read order, then the validator, then
    // the synchronize flag. Reads nothing.
    template <class... Arguments>
    explicit Preference(const Arguments&... arguments)
    {
        constexpr size_t count = sizeof...(Arguments);
        static_assert(count >= 3 && count <= 8, "one to six storages, a validator and the synchronize flag");
        auto all = std::forward_as_tuple(arguments...);
        mValidator = std::get<count - 2>(all);
        mSynchronize = std::get<count - 1>(all);
        AppendStorages(all, std::make_index_sequence<count - 2>());
    }

    // The value: loaded through the chain when nothing is cached (always for
    // a synchronized preference). Throws when no storage yields an
    // acceptable value.
    const T& Get() const
    {
        Load();
        return *mValue;
    }

    // Caches a different value and marks it for writing; a synchronized
    // preference writes it through at once. Neither validates nor reads.
    void Set(const T& value)
    {
        if (mValue && *mValue == value) return;
        mValue = value;
        mDirty = true;
        if (mSynchronize) Flush();
    }

    void Flush() override { Save(); }

    void Load() const override
    {
        Save();  // a pending value is written first; a synchronized preference drops its cache
        if (mValue) return;
        for (const auto& storage : mStorages) {
            boost::optional<T> value = storage->Read();
            if (value && mValidator(*value)) {
                mValue = value;
                return;
            }
        }
        FailPreferenceWithoutValue(__func__, __FILE__, __LINE__);
    }

    void Forget() override
    {
        mValue = boost::none;
        mDirty = false;
    }

    bool IsLoadedAtStart() const override
    {
        for (const auto& storage : mStorages) {
            if (storage->IsReadOnFirstUse()) return false;
        }
        return true;
    }

    void Save() const override
    {
        if (mValue && mDirty) {
            for (const auto& storage : mStorages) {
                if (storage->IsWritable()) {
                    storage->Write(*mValue);
                    mDirty = false;  // only after the write: a throwing write leaves the value pending
                    break;
                }
            }
        }
        if (mSynchronize) {
            for (const auto& storage : mStorages) storage->Synchronize();
            mValue = boost::none;
        }
    }

private:
    template <class Tuple, size_t... Index>
    void AppendStorages(const Tuple& all, std::index_sequence<Index...>)
    {
        (AppendStorage(std::get<Index>(all)), ...);
    }

    template <class Storage>
    void AppendStorage(const Storage& storage)
    {
        static_assert(std::is_base_of_v<PreferenceStoragePolicy<T>, Storage>,
                      "every storage of a chain keeps values of the preference's type");
        mStorages.push_back(boost::make_shared<Storage>(storage));
    }

    mutable boost::optional<T> mValue;
    mutable bool mDirty = false;
    std::list<boost::shared_ptr<PreferenceStoragePolicy<T>>> mStorages;
    Validator mValidator;
    bool mSynchronize = false;
};
