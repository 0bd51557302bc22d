// Finder information of local items: the first 16 bytes of the attribute
// kFinderInfoAttribute (file type, creator, Finder flags, all big-endian);
// an item without the attribute has zeros. The attribute's other 16 bytes
// are kept as found.
#include "system/file_ref.h"

#include "system/file_ref_internal.h"
#include "system/file_status.h"
#include "platform/xattr.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Utilities {

namespace {

constexpr size_t kFinderInfoAttributeSize = 32;
constexpr OSType kUnknownCode = 0x3F3F3F3F;  // '????'

uint32_t ReadBigEndian32(const FinderInfoBytes& info, size_t offset)
{
    return uint32_t{info[offset]} << 24 | uint32_t{info[offset + 1]} << 16 | uint32_t{info[offset + 2]} << 8 |
           info[offset + 3];
}

void WriteBigEndian32(FinderInfoBytes& info, size_t offset, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i) info[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

OSType KnownCode(OSType code)
{
    return code == kUnknownCode ? 0 : code;
}

// An absent attribute, or one the item cannot have, reads as no bytes.
bool MeansNoAttribute(int error, bool isLink)
{
    return error == ENODATA || platform::IsAttributeUnsupported(error) || (isLink && error == EPERM);
}

}  // namespace

namespace detail {

int ReadFinderInfo(const std::string& path, bool isLink, FinderInfoBytes& info)
{
    std::string bytes;
    if (int error = platform::ReadExtendedAttribute(path, kFinderInfoAttribute, bytes); error != 0) {
        if (!MeansNoAttribute(error, isLink)) return error;
    }
    info = {};
    std::memcpy(info.data(), bytes.data(), std::min(bytes.size(), info.size()));
    return 0;
}

OSType FinderInfoType(const FinderInfoBytes& info)
{
    return KnownCode(ReadBigEndian32(info, 0));
}

OSType FinderInfoCreator(const FinderInfoBytes& info)
{
    return KnownCode(ReadBigEndian32(info, 4));
}

}  // namespace detail

FinderInfoBytes FileRef::ReadFinderInfo() const
{
    FinderInfoBytes info{};
    if (int error = detail::ReadFinderInfo(mPath, Locate().IsLink(), info); error != 0) ThrowFileError(error);
    return info;
}

OSType FileRef::GetCreator() const
{
    return detail::FinderInfoCreator(ReadFinderInfo());
}

OSType FileRef::GetType() const
{
    return detail::FinderInfoType(ReadFinderInfo());
}

namespace {

// Reads the whole attribute, lets the change edit its first 16 bytes and
// writes it back. Where the item cannot keep user attributes (the file
// system keeps none, or the item is a link) nothing is stored: on Linux
// Finder information is advisory, and its absence reads as zeros.
template <class Change>
void ChangeFinderInfo(const std::string& path, bool isLink, Change change)
{
    std::string bytes;
    if (int error = platform::ReadExtendedAttribute(path, kFinderInfoAttribute, bytes); error != 0) {
        if (!MeansNoAttribute(error, isLink)) ThrowFileError(error);
        bytes.clear();
    }
    if (bytes.size() < kFinderInfoAttributeSize) bytes.resize(kFinderInfoAttributeSize, '\0');
    FinderInfoBytes info;
    std::memcpy(info.data(), bytes.data(), info.size());
    change(info);
    std::memcpy(bytes.data(), info.data(), info.size());
    if (int error = platform::WriteExtendedAttribute(path, kFinderInfoAttribute, bytes); error != 0) {
        if (platform::IsAttributeUnsupported(error) || (isLink && error == EPERM)) return;
        ThrowFileError(error);
    }
}

}  // namespace

void FileRef::SetCreatorAndType(OSType creator, OSType type)
{
    ChangeFinderInfo(mPath, Locate().IsLink(), [&](FinderInfoBytes& info) {
        WriteBigEndian32(info, 0, type);
        WriteBigEndian32(info, 4, creator);
    });
}

void FileRef::SetInvisible()
{
    ChangeFinderInfo(mPath, Locate().IsLink(), [](FinderInfoBytes& info) {
        info[8] |= static_cast<uint8_t>(kIsInvisible >> 8);
        info[9] |= static_cast<uint8_t>(kIsInvisible & 0xFF);
    });
}

}  // namespace Utilities
