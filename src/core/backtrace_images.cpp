#include "core/backtrace_images.h"

#include <algorithm>
#include <cstring>
#include <elf.h>
#include <link.h>

namespace Utilities {

namespace {

std::size_t Padded(std::size_t size, std::size_t alignment)
{
    return (size + alignment - 1) / alignment * alignment;
}

std::uint32_t ReadWord(const unsigned char* bytes)
{
    std::uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

int CollectImage(dl_phdr_info* info, std::size_t, void* context)
{
    auto& images = *static_cast<std::vector<LoadedImage>*>(context);
    LoadedImage image;
    image.isMainProgram = images.empty();
    image.loaderName = info->dlpi_name != nullptr ? info->dlpi_name : "";
    image.loadSlide = static_cast<std::intptr_t>(info->dlpi_addr);

    bool haveHeader = false;
    std::uint64_t textEnd = 0;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD) {
            // The first loaded segment maps the file's start, the header.
            if (!haveHeader) {
                image.headerAddress = info->dlpi_addr + segment.p_vaddr - segment.p_offset;
                haveHeader = true;
            }
            if ((segment.p_flags & PF_X) != 0 && segment.p_memsz > 0) {
                textEnd = std::max<std::uint64_t>(textEnd, info->dlpi_addr + segment.p_vaddr + segment.p_memsz - 1);
            }
        } else if (segment.p_type == PT_NOTE && !image.buildID) {
            std::size_t alignment = segment.p_align == 8 ? 8 : 4;
            image.buildID = FindGnuBuildID(reinterpret_cast<const unsigned char*>(info->dlpi_addr + segment.p_vaddr),
                                           std::min(segment.p_filesz, segment.p_memsz), alignment);
        }
    }
    image.textEnd = textEnd != 0 ? textEnd : image.headerAddress;
    images.push_back(std::move(image));
    return 0;
}

}  // namespace

std::vector<LoadedImage> LoadedImages()
{
    std::vector<LoadedImage> images;
    ::dl_iterate_phdr(CollectImage, &images);
    return images;
}

std::optional<std::string> FindGnuBuildID(const unsigned char* notes, std::size_t size, std::size_t alignment)
{
    // Each note: name size, descriptor size and type (32-bit words), then the
    // name and the descriptor, each starting at an aligned offset from the
    // note's start.
    constexpr std::size_t kNoteHeaderSize = 12;
    std::size_t noteStart = 0;
    while (noteStart < size && size - noteStart >= kNoteHeaderSize) {
        const unsigned char* note = notes + noteStart;
        const std::size_t available = size - noteStart;
        const std::uint32_t nameSize = ReadWord(note);
        const std::uint32_t descriptorSize = ReadWord(note + 4);
        const std::uint32_t type = ReadWord(note + 8);
        const std::size_t descriptorOffset = Padded(kNoteHeaderSize + nameSize, alignment);
        if (descriptorOffset > available || descriptorSize > available - descriptorOffset) return std::nullopt;
        if (type == NT_GNU_BUILD_ID && nameSize == 4 && std::memcmp(note + kNoteHeaderSize, "GNU", 4) == 0 &&
            descriptorSize > 0) {
            static const char digits[] = "0123456789abcdef";
            std::string hex;
            for (std::uint32_t i = 0; i < descriptorSize; ++i) {
                const unsigned char byte = note[descriptorOffset + i];
                hex += digits[byte >> 4];
                hex += digits[byte & 0x0F];
            }
            return hex;
        }
        noteStart += Padded(descriptorOffset + descriptorSize, alignment);
    }
    return std::nullopt;
}

}  // namespace Utilities
