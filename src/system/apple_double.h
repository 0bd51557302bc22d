// AppleDouble sidecars: the "._name" file beside an item that carries what a
// Linux file cannot (here, a resource fork too large for an extended
// attribute), in the version 2 format that Macintosh archivers and file
// systems write, so such files keep their forks when they travel.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Utilities {

// The sidecar's path: "._" and the item's name, beside the item.
std::string AppleDoublePath(const std::string& itemPath);

// The resource fork held in AppleDouble bytes (empty when they hold none);
// nothing when the bytes are not AppleDouble. Every entry is checked
// against the bytes before it is used.
std::optional<std::string> ParseAppleDoubleResourceFork(std::string_view bytes);

// AppleDouble bytes holding the Finder information (32 bytes) and the
// resource fork (less than 4 GB).
std::string MakeAppleDouble(std::string_view finderInfo, std::string_view resourceFork);

// Whether the file at the path is an AppleDouble sidecar (and so ours to
// replace or remove); never throws.
bool IsAppleDoubleFile(const std::string& path);

// Keeps a sidecar with its item when the item moves from one path to
// another (a rename, or a replacement taking the other's place): the
// sidecar moves along, and a sidecar left at the destination is removed
// when the moved item has none. Only files that are AppleDouble are moved,
// replaced or removed. Best effort: the item's own move has already
// succeeded, so a failure here is not reported.
void CarryAppleDoubleSidecar(const std::string& fromItemPath, const std::string& toItemPath);

}  // namespace Utilities
