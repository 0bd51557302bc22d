// Legacy resources: a reader of the classic resource-fork format (header,
// data section, resource map with its type and reference lists), and the
// chain of open resource files in which the legacy preference storages look
// values up. A resource fork is kept on Linux as a file of its own or in the
// extended attribute kResourceForkAttribute.
//
// Use: open a fork (ResourceMap::FromFile / FromExtendedAttribute), put it
// on the chain for a scope (ScopedResourceFile), then FindResource.
#pragma once

#include "core/finder_info.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace Utilities {

class ResourceMap {
public:
    // Nothing when the bytes are not a well-formed resource fork: every
    // offset and length is checked against the bytes before it is used.
    static std::optional<ResourceMap> Parse(std::vector<uint8_t> forkBytes);
    // A file whose whole contents are a resource fork; nothing when missing or malformed.
    static std::optional<ResourceMap> FromFile(const std::filesystem::path& path);
    // The fork kept in an extended attribute of a file; nothing when absent or malformed.
    static std::optional<ResourceMap> FromExtendedAttribute(const std::filesystem::path& path,
                                                            const char* attribute = kResourceForkAttribute);

    // The bytes of the resource of that type and id, or nothing.
    std::optional<std::span<const uint8_t>> find(uint32_t type, int16_t id) const;
    size_t count() const { return mResources.size(); }
    // The (type, id) of every resource in the map's own order: types in
    // index order, each type's resources in index order.
    const std::vector<std::pair<uint32_t, int16_t>>& resources() const { return mOrder; }

private:
    ResourceMap() = default;
    std::vector<uint8_t> mBytes;
    // (type, id) -> (offset of the resource's bytes in mBytes, their count)
    std::map<std::pair<uint32_t, int16_t>, std::pair<size_t, size_t>> mResources;
    std::vector<std::pair<uint32_t, int16_t>> mOrder;
};

// Puts a resource file on the chain of open resource files and makes it the
// current one for the scope; the file before it becomes current again when
// the scope ends. Scopes end in the reverse order of their start.
class ScopedResourceFile {
public:
    explicit ScopedResourceFile(ResourceMap map);
    ~ScopedResourceFile();
    ScopedResourceFile(const ScopedResourceFile&) = delete;
    ScopedResourceFile& operator=(const ScopedResourceFile&) = delete;
};

// The resource of that type and id: in the current resource file only, or
// along the whole chain from the current file to the first one opened.
std::optional<std::span<const uint8_t>> FindResource(uint32_t type, int16_t id, bool currentFileOnly);

// Copies count bytes of the resource, starting at offset, to destination.
// False when there is no such resource or it is shorter than offset + count.
bool ReadResourceBytes(uint32_t type, int16_t id, uint64_t offset, bool currentFileOnly, void* destination,
                       size_t count);

}  // namespace Utilities
