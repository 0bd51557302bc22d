// Paths on a server, by the server's type: joining a folder and a name,
// shortening a path to its folder or the login folder, making a relative
// path absolute and comparing two paths. Paths are byte strings in the
// connection's text encoding; the rules depend only on the family of the
// server type (slash, Windows NT, backslash, VMS, other).
//
// The string forms have no bound. The buffer forms write at most the
// engine's path buffers (511 bytes and the terminating zero) and refuse a
// longer result with ServerPathError: a path cut short would name another
// item on the server, and a DELE, RMD or STOR of it would hit that item.
#pragma once

#include "core/error.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct TransferWindow;

// The engine's path buffers: home_dir, work_dir, list_dir and the like.
inline constexpr size_t kServerPathBufferSize = 512;

enum class PathFamily {
    Slash,      // "/" separates folders; a leading "/" is absolute
    WindowsNT,  // as Slash; a name starting with a drive ("c:") is absolute in joins
    Backslash,  // "\" and "/" both separate; drives and either separator are absolute in joins
    VMS,        // «[A.B]NAME»
    Other,      // no syntax known: joins use "/", the rest leaves paths unchanged
};

PathFamily PathFamilyOfServerType(uint32_t serverType);

// A path that does not fit the buffer it is meant for, or a join that has
// no sound result; the path is refused, never cut.
class ServerPathError : public Error {
public:
    static ServerPathError TooLong(const std::string& path, size_t limit);
    static ServerPathError NoFolderForVMSName(const std::string& name);

private:
    using Error::Error;
};

// ---- Joins ----
// The path of the name inside the folder. On a VMS server an empty folder
// with a name that starts with "[" raises ServerPathError.
std::string JoinPath(const std::string& folder, const std::string& name, uint32_t serverType);
// The same into a buffer of `size` bytes; returns the buffer.
char* JoinPathC(const char* folder, const char* name, uint32_t serverType, char* destination,
                size_t size = kServerPathBufferSize);
// The path of a subfolder: on VMS «[A]» and "B" give «[A.B]».
std::string JoinSubfolderPath(const std::string& folder, const std::string& subfolder, uint32_t serverType);

// ---- Relative paths ----
// Whether the path lies at or below the prefix: «/home/u» is a prefix of
// «/home/u/x» but not of «/home/user». Never for an empty prefix.
bool PathHasPrefix(const std::string& prefix, const std::string& path, char separator);
std::string PathRelativeToFolder(const std::string& path, const std::string& folder, uint32_t serverType);
// Relative to the window's home_dir; a folder (asFolder) ends with "/" on
// slash servers, and the home folder itself is the empty path.
std::string PathRelativeToHome(TransferWindow* tw, const std::string& path, bool asFolder);
char* PathRelativeToHomeC(TransferWindow* tw, const char* path, char* destination,
                          size_t size = kServerPathBufferSize);
// The absolute form: a relative path is taken from home_dir (fromHome) or
// from work_dir.
std::string ExpandPathForServer(TransferWindow* tw, const std::string& path, bool fromHome);
char* ExpandPathForServerC(TransferWindow* tw, const char* path, bool fromHome, char* destination,
                           size_t size = kServerPathBufferSize);

// ---- Comparison ----
// One trailing separator is ignored where the type has one; other types
// compare the bytes.
bool SamePathForServerType(uint32_t serverType, const std::string& a, const std::string& b);
// Both expanded from work_dir, then compared.
bool PathsEqualForServer(TransferWindow* tw, const std::string& a, const std::string& b);
// Both expanded from home_dir, then compared.
bool PathsEqualExpandedForServer(TransferWindow* tw, const std::string& a, const std::string& b);

// ---- VMS names ----
// A directory file «NAME.DIR» (any case) as the relative folder «[.NAME]»;
// any other name, also «X.DIR;1», unchanged.
std::string VMSDirectoryName(const std::string& name);
// The directory file a VMS listing shows for a folder: «NAME.DIR;1».
std::string VMSListedDirectoryFileName(const std::string& folderName);

// Copies the text with its terminating zero into the buffer, or raises
// ServerPathError when it does not fit; the buffer is then left as it was.
char* CopyServerPath(const std::string& text, char* destination, size_t size);
