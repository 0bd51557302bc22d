// A file's resource fork opened as a resource map that is the current
// resource file for one scope: the file that was current before it becomes
// current again when the scope ends, exceptions included. Scopes nest, and
// end in the reverse order of their start.
//
// The chain of open resource files, and the look-up of resources in it,
// belong to the resource-map reader; it installs its two entry points with
// InstallResourceChainHooks. The maps are only read here: a fork is written
// whole with WriteResourceFork (fork.h).
#pragma once

#include "system/file_ref.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Utilities {

struct ResourceChainHooks {
    // Puts the fork's map on the chain as the current file; false when the
    // bytes are not a resource map.
    std::function<bool(std::vector<uint8_t> forkBytes)> open;
    // Takes the current file off the chain; the one before it is current again.
    std::function<void()> close;
};
void InstallResourceChainHooks(ResourceChainHooks hooks);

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
    bool mOnChain = false;  // put on the reader's chain, to be taken off at the end
};

}  // namespace Utilities
