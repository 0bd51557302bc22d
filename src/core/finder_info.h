// The 16 bytes of Finder information of a file (file type, creator, Finder
// flags, location, reserved), kept in the file's extended attribute
// "user.com.apple.FinderInfo" in the 32-byte layout of that attribute (the
// file's 16 bytes, then 16 bytes of extended information, kept as found).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>

using FinderInfoBytes = std::array<uint8_t, 16>;

inline constexpr const char* kFinderInfoAttribute = "user.com.apple.FinderInfo";
// A file's resource fork, when it fits in an extended attribute.
inline constexpr const char* kResourceForkAttribute = "user.com.apple.ResourceFork";

// 0 and the bytes (zeros when the file has none), or the file system's error
// (-43 for a missing file...) with the out bytes untouched.
int32_t GetFileFinderInfo(const std::filesystem::path& file, FinderInfoBytes& info);
// 0, or the file system's error.
int32_t SetFileFinderInfo(const std::filesystem::path& file, const FinderInfoBytes& info);
