/*
 * Builds and recognises AppleDouble bytes, and moves or removes sidecar files along with their
 * items. MakeAppleDouble writes the layout that ParseAppleDoubleResourceFork reads back, both
 * through the big-endian helpers, so a change to one must be matched in the other. The file
 * operations read just a sidecar's first 8 bytes to decide whether it may be moved, replaced or
 * unlinked. No state is kept between calls.
 */
#include "system/apple_double.h"

#include "system/file_ref_internal.h"
#include "platform/file_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace Utilities {

namespace {

constexpr uint32_t kAppleDoubleMagic = 0x00051607;
constexpr uint32_t kVersion1 = 0x00010000;
constexpr uint32_t kVersion2 = 0x00020000;
constexpr size_t kHeaderSize = 26;  // magic, version, 16 filler bytes, entry count
constexpr size_t kEntrySize = 12;   // id, offset, length
constexpr uint32_t kResourceForkEntry = 2;
constexpr uint32_t kFinderInfoEntry = 9;
constexpr size_t kFinderInfoSize = 32;

// The caller makes sure that offset + width lies within bytes. Without the cast to unsigned char,
// a byte of 0x80 or more could be sign-extended and set all the higher bits of the value.
uint32_t BigEndian(std::string_view bytes, size_t offset, size_t width)
{
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i) value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

void AppendBigEndian(std::string& bytes, uint32_t value, size_t width)
{
    // The body sees i from width - 1 down to 0, so the highest byte goes first: value 2 at width 2
    // gives 00 02.
    for (size_t i = width; i-- > 0;) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The sidecar's first bytes, enough to recognise it.
bool StartsAsAppleDouble(const std::string& path)
{
    // O_NOFOLLOW refuses a symbolic link as the last path component, and O_NONBLOCK keeps the open
    // from waiting for a writer should the path be a FIFO by now.
    const platform::FileDescriptor descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!descriptor) return false;
    char header[8];
    const ssize_t count = ::read(descriptor.get(), header, sizeof header);
    if (count != static_cast<ssize_t>(sizeof header)) return false;
    const std::string_view bytes(header, sizeof header);
    const uint32_t version = BigEndian(bytes, 4, 4);
    return BigEndian(bytes, 0, 4) == kAppleDoubleMagic && (version == kVersion1 || version == kVersion2);
}

bool Exists(const std::string& path)
{
    detail::ItemStatus status;
    return detail::ReadItemStatus(path, status) == 0;
}

}  // namespace

std::string AppleDoublePath(const std::string& itemPath)
{
    return detail::JoinItemPath(detail::FolderOfItemPath(itemPath), "._" + detail::NameOfItemPath(itemPath));
}

std::optional<std::string> ParseAppleDoubleResourceFork(std::string_view bytes)
{
    if (bytes.size() < kHeaderSize) return std::nullopt;
    const uint32_t version = BigEndian(bytes, 4, 4);
    if (BigEndian(bytes, 0, 4) != kAppleDoubleMagic || (version != kVersion1 && version != kVersion2)) {
        return std::nullopt;
    }
    const size_t entries = BigEndian(bytes, 24, 2);
    // Dividing bounds the count before the entry table is read: 50 bytes have room for (50 - 26) /
    // 12 = 2 entries.
    if (entries > (bytes.size() - kHeaderSize) / kEntrySize) return std::nullopt;
    std::string fork;
    for (size_t i = 0; i < entries; ++i) {
        const size_t entry = kHeaderSize + i * kEntrySize;
        const uint32_t id = BigEndian(bytes, entry, 4);
        const uint64_t offset = BigEndian(bytes, entry + 4, 4);
        const uint64_t length = BigEndian(bytes, entry + 8, 4);
        // The first test keeps the subtraction from wrapping. With 100 bytes and offset 82, length
        // 18 passes and 19 fails. A bad entry of any id refuses the whole input; of several
        // resource fork entries the last one wins.
        if (offset > bytes.size() || length > bytes.size() - offset) return std::nullopt;
        if (id == kResourceForkEntry) fork.assign(bytes.substr(offset, length));
    }
    return fork;
}

std::string MakeAppleDouble(std::string_view finderInfo, std::string_view resourceFork)
{
    std::string bytes;
    AppendBigEndian(bytes, kAppleDoubleMagic, 4);
    AppendBigEndian(bytes, kVersion2, 4);
    bytes.append(16, '\0');
    AppendBigEndian(bytes, 2, 2);
    const size_t finderInfoOffset = kHeaderSize + 2 * kEntrySize;
    AppendBigEndian(bytes, kFinderInfoEntry, 4);
    AppendBigEndian(bytes, static_cast<uint32_t>(finderInfoOffset), 4);
    AppendBigEndian(bytes, kFinderInfoSize, 4);
    AppendBigEndian(bytes, kResourceForkEntry, 4);
    AppendBigEndian(bytes, static_cast<uint32_t>(finderInfoOffset + kFinderInfoSize), 4);
    AppendBigEndian(bytes, static_cast<uint32_t>(resourceFork.size()), 4);
    // Cut or zero-padded to exactly 32 bytes, because the offsets already written count on it: the
    // information starts at 26 + 2 * 12 = 50 and the fork at 82.
    std::string info(finderInfo.substr(0, kFinderInfoSize));
    info.resize(kFinderInfoSize, '\0');
    bytes += info;
    bytes += resourceFork;
    return bytes;
}

bool IsAppleDoubleFile(const std::string& path)
{
    detail::ItemStatus status;
    return detail::ReadItemStatus(path, status) == 0 && status.IsRegularFile() && StartsAsAppleDouble(path);
}

void CarryAppleDoubleSidecar(const std::string& fromItemPath, const std::string& toItemPath)
{
    const std::string from = AppleDoublePath(fromItemPath);
    const std::string to = AppleDoublePath(toItemPath);
    if (from == to) return;
    const bool destinationIsOurs = IsAppleDoubleFile(to);
    if (IsAppleDoubleFile(from)) {
        // A foreign file at the destination is not overwritten; the sidecar then stays at its old
        // path.
        if (destinationIsOurs || !Exists(to)) (void)std::rename(from.c_str(), to.c_str());
    } else if (destinationIsOurs) {
        (void)::unlink(to.c_str());
    }
}

}  // namespace Utilities
