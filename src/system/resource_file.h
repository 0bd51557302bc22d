// A file's resource fork opened as a resource map that is the current
// resource file for one scope: the file that was current before it becomes
// current again when the scope ends, exceptions included. Scopes nest, and
// end in the reverse order of their start.
//
// The maps are only read here (FindResource, resource_map.h): a fork is
// written whole with WriteResourceFork (fork.h).
#pragma once

#include "system/file_ref.h"
#include "system/resource_map.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Utilities {

// The resource fork of an empty resource map: a header and a map without types.
std::vector<uint8_t> EmptyResourceMap();

class ResourceFile {
public:
    // Opens the file's resource fork as a map and makes it current. When it
    // is not a map and create is set, a file without a resource fork is
    // given an empty map, which is opened instead. OSError -39 for a file
    // without a resource fork, -199 for a fork that is not a map.
    ResourceFile(int8_t permission, bool create, const FileRef& file);
    ~ResourceFile();
    ResourceFile(const ResourceFile&) = delete;
    ResourceFile& operator=(const ResourceFile&) = delete;

private:
    std::unique_ptr<ScopedResourceFile> mScope;  // the map on the chain of open resource files
};

}  // namespace Utilities
