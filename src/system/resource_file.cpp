#include "system/resource_file.h"

#include "system/file_status.h"
#include "system/fork.h"

namespace Utilities {

namespace {

constexpr size_t kHeaderSize = 16;
constexpr size_t kHeaderAreaSize = 256;  // the header and the space reserved after it
constexpr uint16_t kTypeListOffset = 28;
constexpr uint16_t kNameListOffset = 30;

void PutBigEndian(std::vector<uint8_t>& bytes, size_t offset, uint32_t value, size_t width)
{
    for (size_t i = 0; i < width; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
}

// The fork's map made current for the scope; nothing when it is not a map.
std::unique_ptr<ScopedResourceFile> OpenMap(std::vector<uint8_t> bytes)
{
    std::optional<ResourceMap> map = ResourceMap::Parse(std::move(bytes));
    if (!map) return nullptr;
    return std::make_unique<ScopedResourceFile>(std::move(*map));
}

}  // namespace

std::vector<uint8_t> EmptyResourceMap()
{
    constexpr size_t kMapSize = 30;  // the fixed part, then an empty type list
    std::vector<uint8_t> bytes(kHeaderAreaSize + kMapSize, 0);
    PutBigEndian(bytes, 0, kHeaderAreaSize, 4);  // data offset
    PutBigEndian(bytes, 4, kHeaderAreaSize, 4);  // map offset
    PutBigEndian(bytes, 8, 0, 4);                // data length
    PutBigEndian(bytes, 12, kMapSize, 4);        // map length
    std::copy(bytes.begin(), bytes.begin() + kHeaderSize, bytes.begin() + kHeaderAreaSize);  // the map's copy
    PutBigEndian(bytes, kHeaderAreaSize + 24, kTypeListOffset, 2);
    PutBigEndian(bytes, kHeaderAreaSize + 26, kNameListOffset, 2);
    PutBigEndian(bytes, kHeaderAreaSize + 28, 0xFFFF, 2);  // number of types minus one: none
    return bytes;
}

ResourceFile::ResourceFile([[maybe_unused]] int8_t permission, bool create, const FileRef& file)
{
    std::string fork = ReadResourceFork(file);
    if ((mScope = OpenMap(std::vector<uint8_t>(fork.begin(), fork.end())))) return;
    // Only a file without a resource fork is given one: a fork that is
    // there but damaged is the user's data, and is reported, never replaced.
    if (create && fork.empty()) {
        const std::vector<uint8_t> empty = EmptyResourceMap();
        WriteResourceFork(file, std::string_view(reinterpret_cast<const char*>(empty.data()), empty.size()));
        if ((mScope = OpenMap(empty))) return;
    }
    ThrowFileStatus(fork.empty() ? kEndOfFileStatus : kMapReadStatus);
}

ResourceFile::~ResourceFile() = default;

}  // namespace Utilities
