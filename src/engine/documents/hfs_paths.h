// Folder paths in the colon-separated form that mirror documents keep: the
// volume name, then each folder name, each followed by ':'. Names may hold
// '/', which stands for a ':' in the file system's own name (and the other
// way round). The file system root is the volume kRootVolumeName; a path on
// any other volume names nothing here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view kRootVolumeName = "Root";

// "/home/joe/Site" becomes "Root:home:joe:Site:".
std::string HFSPathFromPosixPath(const std::string& posixPath);
// The absolute path of an HFS-style path; none for a relative one (leading
// ':'), another volume, an empty name or one that could climb ("." or "..").
std::optional<std::string> PosixPathFromHFSPath(std::string_view hfsPath);
