// Replacing a whole file in one step, so that a reader, or the next start
// after a crash, finds either the old file or the new one, never a part.
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

#include <sys/stat.h>

namespace platform {

// Gives an open file that is about to be renamed over another (status
// replaced, as lstat read it) what the replaced file had, as an editor
// keeps it when it saves: its group where this user may give that group,
// then its permission bits. When the group cannot be kept, the group's
// permission bits are dropped too, so that no other group gains access to
// the contents. A file made for a path where nothing stood keeps the mode
// it was made with (0666 less the umask for a file meant to be seen, as
// any program makes one).
std::error_code TakeModeOfReplacedFile(int fd, const struct stat& replaced);

// The bytes go to a hidden sibling (".<name>.<16 hex digits>"), which is
// flushed to the disk, given the replaced file's mode and group
// (TakeModeOfReplacedFile; a new file gets 0666 less the umask), and
// renamed over the path; the folder is flushed last, so
// that the rename survives a crash too. A link at the path is replaced, not
// followed: callers that write through links resolve them first
// (ResolveLinks). Siblings of that form that this user owns and nobody has
// touched for an hour are what a killed write left behind: each call
// removes those of the file it replaces.
std::error_code ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// The path with the symbolic links at its end followed to what they name,
// which need not exist yet; a relative link is read from the link's folder.
// The path itself when it is no link. ELOOP after 40 links.
std::error_code ResolveLinks(const std::filesystem::path& path, std::filesystem::path& resolved);

}  // namespace platform
