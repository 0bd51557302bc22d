// A writable storage for tests that keeps its value in memory and counts its
// calls; copies share one record, so a test keeps a handle on the copy that a
// preference makes.
#pragma once

#include "prefs/preference_storage.h"

#include <memory>
#include <stdexcept>

namespace test_support {

template <class T>
struct StorageRecord {
    boost::optional<T> value;
    int reads = 0;
    int writes = 0;
    int synchronizations = 0;
    bool failWrites = false;
};

template <class T>
class RecordingStorage : public PreferenceStoragePolicy<T> {
public:
    RecordingStorage() : mRecord(std::make_shared<StorageRecord<T>>()) {}

    boost::optional<T> Read() override
    {
        ++mRecord->reads;
        return mRecord->value;
    }
    void Write(const T& value) const override
    {
        if (mRecord->failWrites) throw std::runtime_error("the store refused the write");
        ++mRecord->writes;
        mRecord->value = value;
    }
    bool IsWritable() override { return true; }
    void Synchronize() override { ++mRecord->synchronizations; }

    StorageRecord<T>& record() const { return *mRecord; }

private:
    std::shared_ptr<StorageRecord<T>> mRecord;
};

}  // namespace test_support
