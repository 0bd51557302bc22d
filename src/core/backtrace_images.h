// The images that the dynamic loader has loaded, as trace reports describe
// them: where each one's ELF header lies, the end of its executable code
// and its GNU build id, read from its program headers in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Utilities {

struct LoadedImage {
    std::uintptr_t headerAddress = 0;
    std::intptr_t loadSlide = 0;  // the loader's load bias
    std::string loaderName;       // the path the loader knows; empty for the main program
    bool isMainProgram = false;
    std::uint64_t textEnd = 0;  // last address of its executable segments; headerAddress when none
    std::optional<std::string> buildID;  // lowercase hexadecimal
};

// Every image loaded now, in load order (the main program first).
std::vector<LoadedImage> LoadedImages();

// The GNU build id in a block of ELF notes whose fields are padded to
// alignment (4 or 8), as lowercase hexadecimal; nothing when there is none
// or the notes are cut short.
std::optional<std::string> FindGnuBuildID(const unsigned char* notes, std::size_t size, std::size_t alignment);

}  // namespace Utilities
