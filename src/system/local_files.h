// Local files and folders for the download decoders, the upload encoders,
// the mirror operation and the transfer engine, as plain functions that
// return the file system's status (0 = success) and never throw: create a
// file with its type and creator or a folder, mark an item changed, read its
// name, dates, type and creator, look a name up in a folder, keep an item's
// comment, and move an item to the Trash or flush it to the disk.
//
// Creating a file "with replace" over an existing file never removes the
// old file first: the new file is made under a hidden temporary name beside
// it, and takes the old one's place only when the caller has written it
// completely (finishReplacingFile). Until then whoever looks at the path
// sees the old file, and a failed download leaves it as it was.
//
// Names are zero-terminated UTF-8. Main thread only.
#pragma once

#include "system/file_ref.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

using OSErr = int16_t;
using OSStatus = int32_t;

// Room for any item name that getItemName writes, with its NUL.
inline constexpr size_t kItemNameBufferSize = 766;
// Room for a comment that getFinderComment writes, with its NUL.
inline constexpr size_t kFinderCommentBufferSize = 256;
// The extended attribute that holds an item's comment, where the desktop's
// file managers look for it.
inline constexpr const char* kCommentAttribute = "user.xdg.comment";

// ---- Creating ----

// A new empty file of that name in the folder, with the Finder type and
// creator. When the name is taken: without replace, the first free name
// "name n.ext"; with replace over a file, a new file under a temporary name
// beside it, which finishReplacingFile later puts in the old one's place
// (an empty folder in the way is removed first; a folder with contents is
// -47). -8757 for a name that is not UTF-8, -37 for one that is not a name.
OSErr createFileWithTypeCreator(const Utilities::FileRef& parent, const char* name, OSType creator,
                                OSType fileType, bool replace, std::optional<Utilities::FileRef>& file);
// After the caller has written a file made with replace: the new file takes
// the old one's place and name (file then names it there). A file that
// replaces nothing is left as it is. On failure both files stay as they are.
OSErr finishReplacingFile(Utilities::FileRef& file);
// After a failed transfer into a file made with replace: removes the new
// file, leaving the one it was to replace. Does nothing to any other file.
OSErr abandonReplacingFile(const Utilities::FileRef& file);

// At start-up: removes the replacing files that processes which have ended
// made and never finished or abandoned (a crash), as their lists on disk
// name them; only files with the hidden replacing name, and only those
// older than this process. At most 256 replacements are pending at a time:
// one more is -108.
void removeStaleReplacingFiles();

// A new folder, named as createFileWithTypeCreator names files; with
// replace, an item of that name is removed first (a folder only when empty:
// -47 otherwise, and nothing is made).
OSErr createFolder(const Utilities::FileRef& parent, const char* name, std::optional<Utilities::FileRef>& folder,
                   bool replace);

// The item's modification date becomes now, so that file managers show its
// new contents; touchParentFolder does this to the item's folder.
OSErr touchItem(const Utilities::FileRef& item);
OSErr touchParentFolder(const Utilities::FileRef& item);

// ---- Names and kinds ----

// The name and a NUL, into a buffer of kItemNameBufferSize bytes; the
// buffer is untouched on failure.
OSErr getItemName(const Utilities::FileRef& item, char* buffer);
// The name as a counted string (a length byte and the bytes) into 256 bytes.
OSErr getItemNamePascal(const Utilities::FileRef& item, unsigned char* name);
// "<FSRef name>" for log lines; "<FSRef «Unknown»>" when the name cannot be read.
std::string describeFSRef(const Utilities::FileRef& item);
// Linux keeps no copy-protection flag: always false.
bool isCopyProtected(const Utilities::FileRef& item);
// A folder's parent folder; any other item itself.
OSErr itemOrParentIfFolder(const Utilities::FileRef& item, std::optional<Utilities::FileRef>& result);
// Whether the folder holds a folder (or, for findFile, anything else) of
// that name, a symbolic link counting as a file; the item into found when
// found is not null.
bool findSubfolder(const Utilities::FileRef& parent, const char* name, std::optional<Utilities::FileRef>* found);
bool findFile(const Utilities::FileRef& parent, const char* name, std::optional<Utilities::FileRef>* found);
bool sameFSRef(const Utilities::FileRef& first, const Utilities::FileRef& second);

// What findFile, getItemTypeAndCreator, getContentModTime and the catalog
// information tell of one file, read at once: one status and one read of
// its Finder information, and no reference made, for checks that visit
// every file of a folder. A reading is as current as the moment it was
// taken: keep it for one decision only.
struct LocalFileFacts {
    uint64_t dataLength = 0;     // bytes of the data fork (0 for a link)
    int64_t contentModTime = 0;  // seconds since 1904
    OSType fileType = 0;
    OSType creator = 0;
};
// The file of that name in the folder at the path, where findFile would
// find one (a folder is not a file; a link is a file, described itself);
// nothing otherwise, or when its Finder information cannot be read.
std::optional<LocalFileFacts> readLocalFileFacts(const std::string& folderPath, const char* name);

// ---- Dates, type and creator ----

// Seconds since 1904, or a negative status.
int64_t getContentModTime(const Utilities::FileRef& item);
// The modification date (Linux lets no one set the creation date).
OSErr setItemDates(const Utilities::FileRef& item, int64_t macSeconds);
// The outs are untouched on failure.
OSStatus getItemTypeAndCreator(const Utilities::FileRef& item, OSType& fileType, OSType& creator);

// ---- Comments, file managers, Trash, disk ----

// The comment text; an empty one removes the comment.
OSErr setFinderComment(const Utilities::FileRef& item, const char* comment);
// The comment, at most 255 bytes (never a split character) and a NUL, into
// kFinderCommentBufferSize bytes; an empty string when there is none.
OSErr getFinderComment(const Utilities::FileRef& item, char* buffer);
// File managers on Linux watch folders themselves: nothing to ask. 0.
OSErr forceFinderUpdate(const Utilities::FileRef& item);
// The item itself goes to the Trash: a symbolic link, not what it points
// to, so nothing outside the folder being worked on is ever trashed.
OSErr moveToTrash(const Utilities::FileRef& item);
// The item's data and its entry in its folder reach the disk.
OSErr flushVolumeOf(const Utilities::FileRef& item);
