// Preference storages: one place where a preference's value of type T may be
// kept. A preference reads its chain of storages in order and writes to the
// first writable one. Storages are small copyable objects; a preference keeps
// its own copies. This header holds the interface and the kinds that keep
// nothing on disk: a compiled-in constant and nowhere at all.
#pragma once

#include <boost/optional.hpp>

template <class T>
class PreferenceStoragePolicy {
public:
    virtual ~PreferenceStoragePolicy() = default;

    // The value kept in this place, or nothing.
    virtual boost::optional<T> Read() = 0;
    // Keeps the value here. Only writable kinds override it; calling it on
    // another kind is a programming error (a failed assertion).
    virtual void Write(const T& value) const;
    virtual bool IsWritable() = 0;
    // Makes the place agree with its backing store.
    virtual void Synchronize() {}
    // True for a place that is read only when the value is needed (the
    // keychain: it may be absent, locked or ask the user), not when every
    // preference is loaded at start.
    virtual bool IsReadOnFirstUse() const { return false; }
};

// Reports the failed assertion "false" of a Write on a storage that cannot
// be written; never returns.
[[noreturn]] void FailUnwritablePreferenceStorage(const char* function, const char* file, long line);

template <class T>
void PreferenceStoragePolicy<T>::Write(const T&) const
{
    FailUnwritablePreferenceStorage(__func__, __FILE__, __LINE__);
}

// A compiled-in default: always yields its value.
template <class T>
class ConstantDefaultPreferenceStorage : public PreferenceStoragePolicy<T> {
public:
    explicit ConstantDefaultPreferenceStorage(const T& value) : mDefault(value) {}

    boost::optional<T> Read() override { return mDefault; }
    bool IsWritable() override { return false; }

private:
    T mDefault;
};

// Nowhere: yields nothing, so a chain of a transient storage and a constant
// default starts every run at the default and keeps a value set during the
// run in memory only.
template <class T>
class TransientPreferenceStorage : public PreferenceStoragePolicy<T> {
public:
    TransientPreferenceStorage() = default;

    boost::optional<T> Read() override { return boost::none; }
    bool IsWritable() override { return false; }
};
