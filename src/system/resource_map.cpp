/*
 * Turns the bytes of a resource fork into an index of its resources and looks them up through a
 * process-wide stack of open maps. Both loaders pass what they read to Parse, which indexes each
 * resource as an offset and length within the bytes the map owns. A scope object pushes a finished
 * map on the stack and pops it at its end. Look-ups walk the stack from the newest map back and
 * give views into the map's bytes, not copies.
 */
#include "system/resource_map.h"

#include "platform/xattr.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace Utilities {

namespace {

// Big-endian reads that check what remains before taking bytes.
class ForkReader {
public:
    explicit ForkReader(const std::vector<uint8_t>& bytes) : mBytes(bytes) {}

    // The offset is tested first so that the subtraction cannot wrap, and offset + count is never
    // formed. With 20 bytes, offset 18 and count 4, 4 is more than the 2 left, so the answer is
    // false.
    bool has(size_t offset, size_t count) const { return offset <= mBytes.size() && count <= mBytes.size() - offset; }

    std::optional<uint32_t> read(size_t offset, size_t width) const
    {
        if (!has(offset, width)) return std::nullopt;
        uint32_t value = 0;
        // Each step moves the earlier bytes up by eight bits: 01 02 becomes 0x0102, or 258. A
        // width above 4 would push the first bytes out of the 32-bit value.
        for (size_t i = 0; i < width; ++i) value = value << 8 | mBytes[offset + i];
        return value;
    }

private:
    const std::vector<uint8_t>& mBytes;
};

constexpr size_t kHeaderSize = 16;
constexpr size_t kMapFixedSize = 28;  // header copy, next-map handle, file ref, attributes, two offsets
constexpr size_t kTypeEntrySize = 8;
constexpr size_t kReferenceEntrySize = 12;

// The last element is the current resource file.
std::vector<std::shared_ptr<const ResourceMap>>& OpenResourceFiles()
{
    static std::vector<std::shared_ptr<const ResourceMap>> files;
    return files;
}

}  // namespace

std::optional<ResourceMap> ResourceMap::Parse(std::vector<uint8_t> forkBytes)
{
    ResourceMap result;
    result.mBytes = std::move(forkBytes);
    // The reader keeps a reference to the vector, so the bytes must be in their final place before
    // it is made.
    ForkReader fork(result.mBytes);

    auto dataOffset = fork.read(0, 4);
    auto mapOffset = fork.read(4, 4);
    auto dataLength = fork.read(8, 4);
    auto mapLength = fork.read(12, 4);
    if (!dataOffset || !mapOffset || !dataLength || !mapLength) return std::nullopt;
    if (!fork.has(*dataOffset, *dataLength) || !fork.has(*mapOffset, *mapLength)) return std::nullopt;
    // The least map length guarantees that the type-list offset read at byte 24 lies inside the
    // map.
    if (*mapLength < kMapFixedSize || *dataOffset < kHeaderSize) return std::nullopt;
    const size_t mapEnd = size_t{*mapOffset} + *mapLength;
    const size_t dataEnd = size_t{*dataOffset} + *dataLength;

    auto typeListOffset = fork.read(*mapOffset + 24, 2);
    if (!typeListOffset) return std::nullopt;
    const size_t typeList = size_t{*mapOffset} + *typeListOffset;
    auto typeCountMinusOne = fork.read(typeList, 2);
    // The read only proves that the count lies in the fork; the second test keeps it within the
    // map.
    if (!typeCountMinusOne || typeList + 2 > mapEnd) return std::nullopt;
    // 0xFFFF is "minus one types": an empty map.
    const size_t typeCount = (*typeCountMinusOne + 1) & 0xFFFF;

    for (size_t t = 0; t < typeCount; ++t) {
        const size_t entry = typeList + 2 + t * kTypeEntrySize;
        if (entry + kTypeEntrySize > mapEnd) return std::nullopt;
        auto type = fork.read(entry, 4);
        auto countMinusOne = fork.read(entry + 4, 2);
        auto referencesOffset = fork.read(entry + 6, 2);
        if (!type || !countMinusOne || !referencesOffset) return std::nullopt;
        // Reference lists are located from the start of the type list, not of the map. With the
        // type list at 284 and an offset of 10, the first reference is at 294.
        const size_t references = typeList + *referencesOffset;
        for (size_t r = 0; r <= *countMinusOne; ++r) {
            const size_t reference = references + r * kReferenceEntrySize;
            if (reference + kReferenceEntrySize > mapEnd) return std::nullopt;
            auto id = fork.read(reference, 2);
            // Bytes 2 to 4 of the entry, the name offset and attributes, are skipped.
            auto offsetInData = fork.read(reference + 5, 3);
            if (!id || !offsetInData) return std::nullopt;
            const size_t lengthField = size_t{*dataOffset} + *offsetInData;
            if (lengthField + 4 > dataEnd) return std::nullopt;
            auto length = fork.read(lengthField, 4);
            // The test before this one ensures that the four length bytes fit, so the subtraction
            // cannot wrap. With dataEnd 300 and lengthField 290, a length of up to 6 is accepted.
            if (!length || *length > dataEnd - (lengthField + 4)) return std::nullopt;
            // The first of two resources with the same type and id wins, as a look-up would find it.
            const auto key = std::make_pair(*type, static_cast<int16_t>(*id));
            // The order list grows only when the key is new, so it holds the same keys as the
            // index, once each.
            if (result.mResources.emplace(key, std::make_pair(lengthField + 4, size_t{*length})).second)
                result.mOrder.push_back(key);
        }
    }
    return result;
}

std::optional<ResourceMap> ResourceMap::FromFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return Parse(std::move(bytes));
}

std::optional<ResourceMap> ResourceMap::FromExtendedAttribute(const std::filesystem::path& path,
                                                              const char* attribute)
{
    std::string bytes;
    if (platform::ReadExtendedAttribute(path, attribute, bytes) != 0) return std::nullopt;
    return Parse(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// The span is valid only as long as this map and its bytes are. A resource of length zero gives an
// empty span, which differs from nothing.
std::optional<std::span<const uint8_t>> ResourceMap::find(uint32_t type, int16_t id) const
{
    auto found = mResources.find({type, id});
    if (found == mResources.end()) return std::nullopt;
    return std::span<const uint8_t>(mBytes.data() + found->second.first, found->second.second);
}

ScopedResourceFile::ScopedResourceFile(ResourceMap map)
{
    OpenResourceFiles().push_back(std::make_shared<const ResourceMap>(std::move(map)));
}

ScopedResourceFile::~ScopedResourceFile()
{
    // Removes whichever map is last, without checking that it is the one this object added; hence
    // scopes must nest.
    OpenResourceFiles().pop_back();
}

// The result points into a map on the stack, so use it before that map's scope ends.
std::optional<std::span<const uint8_t>> FindResource(uint32_t type, int16_t id, bool currentFileOnly)
{
    const auto& files = OpenResourceFiles();
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        if (auto bytes = (*file)->find(type, id)) return bytes;
        if (currentFileOnly) break;
    }
    return std::nullopt;
}

bool ReadResourceBytes(uint32_t type, int16_t id, uint64_t offset, bool currentFileOnly, void* destination,
                       size_t count)
{
    auto bytes = FindResource(type, id, currentFileOnly);
    // For a 10-byte resource, offset 8 with count 4 fails, while offset 10 with count 0 succeeds.
    // On failure the destination is left untouched.
    if (!bytes || offset > bytes->size() || count > bytes->size() - offset) return false;
    if (count > 0) std::memcpy(destination, bytes->data() + offset, count);
    return true;
}

}  // namespace Utilities
