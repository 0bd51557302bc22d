// A local file or folder: the system's one way of naming a local item. A
// reference holds the item's path together with its identity on its volume
// (device, inode and birth time), so it never silently names a different
// item that took the old one's place: an operation on a reference whose path
// no longer leads to its item raises OSError -43, as for a deleted item.
//
// Make one from a path, a file URL or a folder and a name; query its name,
// path, URL, kind, dates and Finder type; create children, rename it, move it
// to the Trash or replace it with a newly written file. Every refused
// operation raises OSError with the classic file-system result code.
// Symbolic links stand in for alias files: a reference made with alias
// resolution names the link's final target.
#pragma once

#include "core/finder_info.h"
#include "core/text_conversion.h"

#include "platform/value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Utilities {

namespace detail {
struct ItemStatus;
}

// Domains of the standard folders (FindFolder).
inline constexpr int16_t kOnSystemDisk = -32768;
inline constexpr int16_t kLocalDomain = -32765;
inline constexpr int16_t kUserDomain = -32763;

// Finder flags.
inline constexpr uint16_t kHasCustomIcon = 0x0400;
inline constexpr uint16_t kIsInvisible = 0x4000;

// Who an item is on its volume. Two references name the same item when
// their identities are equal.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t birthSeconds = 0;  // 0 and 0 when the file system keeps no birth time
    uint32_t birthNanoseconds = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What GetItemInfo is asked for (Launch Services' request mask).
inline constexpr uint32_t kLSRequestExtension = 0x00000001;
inline constexpr uint32_t kLSRequestTypeCreator = 0x00000002;
inline constexpr uint32_t kLSRequestBasicFlagsOnly = 0x00000004;
inline constexpr uint32_t kLSRequestAppTypeFlags = 0x00000008;
inline constexpr uint32_t kLSRequestAllFlags = 0x00000010;
inline constexpr uint32_t kLSRequestAllInfo = 0xFFFFFFFF;
// The flags of an item's information.
inline constexpr uint32_t kLSItemInfoIsPlainFile = 0x00000001;
inline constexpr uint32_t kLSItemInfoIsApplication = 0x00000004;
inline constexpr uint32_t kLSItemInfoIsContainer = 0x00000008;
inline constexpr uint32_t kLSItemInfoIsAliasFile = 0x00000010;
inline constexpr uint32_t kLSItemInfoIsSymlink = 0x00000020;
inline constexpr uint32_t kLSItemInfoIsInvisible = 0x00000040;
inline constexpr uint32_t kLSItemInfoIsVolume = 0x00001000;

// What the desktop says about an item: only the parts the request mask
// asked for are filled.
struct ItemInfo {
    uint32_t flags = 0;
    OSType fileType = 0;
    OSType creator = 0;
    std::optional<std::string> extension;  // without its dot; none when the name has none
};

// What the file system says about an item.
struct CatalogInfo {
    bool isFolder = false;
    uint64_t volume = 0;
    uint64_t nodeID = 0;
    uint64_t dataLength = 0;         // bytes of the data fork
    int64_t modificationTime = 0;    // seconds since 1 January 1970, UTC
    FinderInfoBytes finderInfo{};    // zeros when the item has none
};

class FileRef {
public:
    // The item at a POSIX path (relative paths are taken from the current
    // folder). OSError -43 when nothing is there.
    FileRef(const std::string& path, bool resolveAlias);
    FileRef(const char* path, bool resolveAlias);
    // The item of a file URL. OSError -43 for another kind of URL or no item.
    FileRef(const platform::UrlRef& url, bool resolveAlias);
    // The item of that name in the folder. OSError -37 for a name that is not
    // a plain name (empty, ".", "..", holding '/' or NUL); boost's
    // bad_lexical_cast for a name over 255 characters or bytes; -43 when no
    // such item exists. ':' is an ordinary character.
    FileRef(const FileRef& parent, const std::string& name, bool resolveAlias);

    // A copy when the item still exists; never raises.
    static std::optional<FileRef> TryMake(const FileRef& reference);

    // Follows a symbolic link, and a chain of them, to its final target. A
    // link whose target is missing (or a loop) leaves the reference on the
    // link itself; other failures raise OSError.
    void ResolveAliasFile();

    // ---- Names, paths and URLs ----
    std::string GetName() const;
    // The name as people see it: the name with anything that is not UTF-8
    // shown as U+FFFD.
    std::string GetDisplayName() const;
    // The absolute POSIX path.
    std::string GetPath() const;
    // The file URL; a folder's ends in '/'.
    platform::UrlRef GetCFURL() const;
    std::string GetURLString() const;
    FileRef GetParent() const;

    // ---- Catalog information ----
    const FileIdentity& GetIdentity() const { return mIdentity; }
    uint64_t GetVolume() const;
    uint64_t GetNodeID() const;
    // Without Finder information its bytes are zeros, and no attribute is read.
    CatalogInfo GetCatalogInfo(bool withFinderInfo = true) const;
    // The catalog information without Finder information, and the path,
    // from one check of the item: for a call that reads on by path.
    CatalogInfo GetCatalogInfoAndPath(std::string& path) const;
    // The flags, Finder type and creator, and extension the mask asks for.
    // A symbolic link (which stands in for an alias file) is described
    // itself; a desktop entry or a program the user may run is an
    // application; a name that starts with '.' is invisible.
    ItemInfo GetItemInfo(uint32_t requestMask) const;
    // The application that opens the item (a desktop entry's file, links
    // resolved); empty when none does.
    std::optional<FileRef> GetApplication(uint32_t roles) const;
    bool IsFile() const;
    // True when the item is the folder or lies anywhere below it.
    bool IsInside(const FileRef& folder) const;
    // Seconds since 1 January 1970, UTC, in 64 bits both ways.
    int64_t GetModificationTime() const;
    void SetModificationTime(int64_t secondsSince1970);

    // ---- Finder information (kept in the attribute kFinderInfoAttribute) ----
    // Four-character codes; no code and '????' give 0.
    OSType GetCreator() const;
    OSType GetType() const;
    // Where the file system keeps no user attributes (or the item is a
    // link), the codes cannot be kept and nothing is stored.
    void SetCreatorAndType(OSType creator, OSType type);
    void SetInvisible();

    // ---- Children ----
    // The item of that name in this folder, by default with alias
    // resolution; empty when there is none. Refuses the names that the
    // constructor refuses.
    std::optional<FileRef> TryGetChild(const std::string& name, bool resolveAlias = true) const;
    // A new empty file (or folder) in this folder. An existing item of that
    // name is returned (alias resolved) only when it is of the asked kind:
    // otherwise OSError -48.
    FileRef Create(const std::string& name) const;
    FileRef CreateFolder(const std::string& name) const;
    // The name when no item has it, else "name n.ext" for the first n from 1
    // that no item has.
    std::string GetUniqueChildName(const std::string& name) const;

    // ---- Changes ----
    // A new name in the same folder; OSError -48 when an item has it
    // already. Afterwards the reference names the item under its new name.
    void Rename(const std::string& newName);
    // To the freedesktop Trash.
    void MoveToTrash();
    // Replaces this item, in one step, by the replacement (a newly written
    // file, normally beside it): the replacement's contents and metadata
    // take this item's place and name, and a replacing file takes this
    // file's permission bits and, where this user may set it, its group
    // (platform::TakeModeOfReplacedFile). Afterwards both references name
    // the result. On failure neither the items nor the references change.
    void ReplaceWith(FileRef& replacement);

private:
    FileRef(std::string path, const FileIdentity& identity);
    // The item's status, checked to be this item; raises OSError otherwise.
    detail::ItemStatus Locate() const;
    std::string ChildPath(const std::string& name) const;
    FileRef CreateChild(const std::string& name, bool folder) const;
    FinderInfoBytes ReadFinderInfo() const;

    std::string mPath;
    FileIdentity mIdentity;
};

// Both references name the same item (their identities are equal).
bool SameFSRef(const FileRef& a, const FileRef& b);

// Equal when both items exist and are the same, or when neither exists.
bool operator==(const FileRef& a, const FileRef& b);
inline bool operator!=(const FileRef& a, const FileRef& b)
{
    return !(a == b);
}

// Refuses (OSError -37) a name that would make a path rather than name one
// item of a folder: empty, ".", "..", or holding '/' or NUL; raises boost's
// bad_lexical_cast for a name longer than 255 characters or bytes.
void CheckItemName(const std::string& name);

// The standard folder of a type ('desk', 'down', 'docs', 'cusr', 'ssnd') in
// a domain, created when missing and asked to; with alias resolution.
// OSError -43 for a folder that is not there or a type the domain lacks.
FileRef FindFolder(int16_t domain, OSType folderType, bool create);
// Where that folder is, whether or not it exists yet; nothing for a type the
// domain lacks. Makes nothing.
std::optional<std::string> StandardFolderPath(int16_t domain, OSType folderType);
std::optional<FileRef> TryFindFolder(int16_t domain, OSType folderType, bool create);

}  // namespace Utilities
