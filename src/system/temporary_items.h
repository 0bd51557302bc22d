// Files and folders that exist only while a feature works with them (a
// shortcut list written beside its destination and then put in its place, a
// droplet being assembled): each object makes its item on first use, under
// a name that no other item can have, in a private temporary folder, and
// deletes it with everything in it when the object is destroyed.
//
// The temporary folders, all of mode 0700 and this user's own:
//   'temp'  $TMPDIR/ludra-<uid> (or /tmp/ludra-<uid>)
//   'flnt'  the run-time folder (platform/folders.h), gone at logout; never
//           the same folder as 'temp
//   'vtmp'  "Temporary Items" in the cache folder
// An item that will replace another is made in that item's folder instead,
// so that it can be renamed into its place.
//
// Items are made exclusively (never over an existing item) and deleted
// without following symbolic links or leaving the item's file system.
#pragma once

#include "system/file_ref.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Utilities {

// The volume of the temporary folders themselves. Linux has no volume
// numbers: every number names these folders.
inline constexpr int16_t kOnAppropriateDisk = -32767;

// Folder types of the temporary folders.
inline constexpr OSType kTemporaryFolderType = 0x74656D70;                  // 'temp'
inline constexpr OSType kChewableItemsFolderType = 0x666C6E74;              // 'flnt'
inline constexpr OSType kTemporaryItemsInCacheDataFolderType = 0x76746D70;  // 'vtmp'

// The temporary folder of a type, made (private) when missing and create is
// set. OSError -43 for another type or a missing folder; an error of the
// file system when the folder cannot be made or is not this user's own.
FileRef FindTemporaryItemsFolder(OSType folderType, bool create);

// "com.ludralabs.Ludra <baseName> <UUID>", with a new UUID at every call.
std::string TemporaryItemLongName(const std::string& baseName);
// For a file system that refuses the long name: the Base64 form of its MD5
// digest (24 characters ending in "=="), with '-' for every '/'.
std::string TemporaryItemShortName(const std::string& longName);

// Deletes the item and, for a folder, everything in it, depth first. A
// folder without write permission for its owner is given it first. 0, the
// file system's status, or -1 when the last resort (unlinking the path)
// failed too; -50 for a null item.
int32_t DeleteObjectRecursively(const FileRef* item);

class TemporaryFile {
public:
    // Nothing is made yet.
    TemporaryFile(const std::string& baseName, int16_t volume);
    // For a file that will replace replacedItem: made in its folder.
    TemporaryFile(const std::string& baseName, const FileRef& replacedItem);
    // Deletes the item (when there is one); a failure is logged.
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Makes the item unless it is made and still there; raises the last
    // attempt's exception when no attempt succeeds.
    void Create();
    // Create, then the item.
    FileRef& Get();
    // Forgets the item without deleting it: it has been moved into its place.
    void Release();

private:
    std::string mBaseName;
    int16_t mVolume;
    std::optional<FileRef> mReplacedItem;
    std::optional<FileRef> mItem;
};

class TemporaryFolder {
public:
    TemporaryFolder(const std::string& baseName, int16_t volume);
    // Deletes the folder with everything in it; a failure is logged.
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    void Create();
    FileRef& Get();

private:
    std::string mBaseName;
    int16_t mVolume;
    std::optional<FileRef> mItem;
};

}  // namespace Utilities
