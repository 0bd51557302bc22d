// The frame lines of recorded stacks: the calling thread's stack written in
// the column layout of crash reports,
//   "<n>   <image>                             0x<address> <symbol> + <offset>",
// and the reading of that layout when a report renames the image column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Utilities {

// Loads what the stack queries need, so that later captures touch no files.
void PrepareStackCapture();

// The calling thread's stack, innermost frame first, at most 128 frames;
// symbol names demangled. Touches no files once prepared.
std::vector<std::string> CurrentStackFrameLines();

std::string FormatFrameLine(std::size_t index, std::string_view imageName, std::uintptr_t address,
                            std::string_view symbol, std::uintptr_t offset);

// What a report reads of a frame line: the image column (the name with its
// trailing blanks but one), the image name in it and the frame's address.
struct FrameLineColumns {
    std::size_t columnStart = 0;
    std::size_t columnLength = 0;
    std::string imageName;
    std::uint64_t address = 0;
};
// Nothing when the line is not in the layout above.
std::optional<FrameLineColumns> ParseFrameLine(const std::string& line);

// The line with its image column replaced by name, padded with blanks to
// width and cut to it.
std::string ReplaceImageColumn(const std::string& line, const FrameLineColumns& columns, const std::string& name,
                               std::size_t width);

}  // namespace Utilities
