#include "system/resource_file.h"

#include "system/file_status.h"
#include "system/fork.h"

namespace Utilities {

namespace {

constexpr size_t kHeaderSize = 16;
constexpr size_t kHeaderAreaSize = 256;  // the header and the space reserved after it
constexpr size_t kMapFixedSize = 28;
constexpr uint16_t kTypeListOffset = 28;
constexpr uint16_t kNameListOffset = 30;

ResourceChainHooks& Hooks()
{
    static ResourceChainHooks hooks;
    return hooks;
}

uint32_t BigEndian32(const std::vector<uint8_t>& bytes, size_t offset)
{
    return uint32_t{bytes[offset]} << 24 | uint32_t{bytes[offset + 1]} << 16 | uint32_t{bytes[offset + 2]} << 8 |
           bytes[offset + 3];
}

void PutBigEndian(std::vector<uint8_t>& bytes, size_t offset, uint32_t value, size_t width)
{
    for (size_t i = 0; i < width; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
}

// The header's four fields describe a data section and a map inside the fork.
bool HasResourceMapHeader(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < kHeaderSize) return false;
    const uint64_t dataOffset = BigEndian32(bytes, 0), mapOffset = BigEndian32(bytes, 4);
    const uint64_t dataLength = BigEndian32(bytes, 8), mapLength = BigEndian32(bytes, 12);
    return dataOffset >= kHeaderSize && mapLength >= kMapFixedSize && dataOffset + dataLength <= bytes.size() &&
           mapOffset + mapLength <= bytes.size();
}

// Opens the map, on the chain when a reader installed one (pushed then
// tells whether it went on the chain).
bool OpenMap(std::vector<uint8_t> bytes, bool& pushed)
{
    pushed = false;
    if (!HasResourceMapHeader(bytes)) return false;
    if (!Hooks().open) return true;
    pushed = Hooks().open(std::move(bytes));
    return pushed;
}

}  // namespace

void InstallResourceChainHooks(ResourceChainHooks hooks)
{
    Hooks() = std::move(hooks);
}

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
    if (OpenMap(std::vector<uint8_t>(fork.begin(), fork.end()), mOnChain)) return;
    // Only a file without a resource fork is given one: a fork that is
    // there but damaged is the user's data, and is reported, never replaced.
    if (create && fork.empty()) {
        const std::vector<uint8_t> empty = EmptyResourceMap();
        WriteResourceFork(file, std::string_view(reinterpret_cast<const char*>(empty.data()), empty.size()));
        if (OpenMap(empty, mOnChain)) return;
    }
    ThrowFileStatus(fork.empty() ? kEndOfFileStatus : kMapReadStatus);
}

ResourceFile::~ResourceFile()
{
    if (mOnChain && Hooks().close) Hooks().close();
}

}  // namespace Utilities
