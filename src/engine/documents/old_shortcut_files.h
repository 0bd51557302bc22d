// Old-style shortcut files (Finder type 'AURL'): the data fork holds a URL
// command text, and the resource fork may name the local folder of an "MPT "
// line. Opening one runs its text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

inline constexpr uint32_t kOldShortcutFileType = 0x4155524C;  // 'AURL'
// A larger data fork is refused with memFullErr (-108) without being read.
inline constexpr size_t kOldShortcutFileLimit = 32000;

// Appends the file's data fork and one carriage return to text, so that its
// last line always ends. 0, or the file's error (or -108 for a fork over the
// limit), and then text is as it was.
int32_t open_shortcut_file(const std::filesystem::path& file, std::string& text);

// Reads the file and runs its text (do_url_commands): 0, or the status of
// whichever failed, for the opener to report.
int32_t run_shortcut_file(const std::filesystem::path& file);
