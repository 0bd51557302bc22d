// A text field of a legacy preference resource: the bytes from the field's
// offset up to the first NUL or the resource's end, in Mac Roman, read as
// UTF-8. A resource of exactly offset bytes holds the empty text; a missing
// or shorter one holds nothing. Read-only, like every resource storage.
#pragma once

#include "prefs/resource_storage.h"

#include <cstdint>
#include <string>

template <>
class ResourcePreferenceStorage<std::string> : public PreferenceStoragePolicy<std::string> {
public:
    ResourcePreferenceStorage(uint32_t type, int16_t id, uint64_t offset, bool currentFileOnly)
        : mType(type), mID(id), mOffset(offset), mCurrentFileOnly(currentFileOnly)
    {
    }

    boost::optional<std::string> Read() override;
    bool IsWritable() override { return false; }

protected:
    // The field's bytes as they stand in the resource, before any conversion.
    boost::optional<std::string> ReadFieldBytes() const;

private:
    uint32_t mType;
    int16_t mID;
    uint64_t mOffset;
    bool mCurrentFileOnly;
};
