// What the parts of FileRef share: the status of an item read without
// following a link at its end, and the making of canonical item paths.
#pragma once

#include "system/file_ref.h"

#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace Utilities::detail {

struct ItemStatus {
    FileIdentity identity;
    uint32_t mode = 0;
    uint64_t size = 0;
    int64_t modificationSeconds = 0;

    bool IsFolder() const { return S_ISDIR(mode); }
    bool IsLink() const { return S_ISLNK(mode); }
    bool IsRegularFile() const { return S_ISREG(mode); }
};

// 0 and the status of the item at the path (a link itself, not its
// target), or an errno value.
int ReadItemStatus(const std::string& path, ItemStatus& status);

// 0 and the Finder information of the item at the path: zeros when it has
// none or cannot keep any (a link, a file system without user attributes);
// or an errno value.
int ReadFinderInfo(const std::string& path, bool isLink, FinderInfoBytes& info);
// The file type and creator in Finder information; no code and '????' give 0.
OSType FinderInfoType(const FinderInfoBytes& info);
OSType FinderInfoCreator(const FinderInfoBytes& info);

// 0 and the absolute path of the item: its folder's real path (no links, no
// "." or "..") followed by its name, so that a link at the end stays a link;
// or an errno value.
int MakeItemPath(const std::string& path, std::string& itemPath);

// The folder part and the name of an item path ("/" is its own folder).
std::string FolderOfItemPath(const std::string& itemPath);
std::string NameOfItemPath(const std::string& itemPath);
std::string JoinItemPath(const std::string& folder, const std::string& name);

}  // namespace Utilities::detail
