#include "core/finder_info.h"

#include "platform/xattr.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

constexpr size_t kAttributeSize = 32;

// The classic file-system result codes for what Linux reports.
int32_t StatusFromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return -43;    // file not found
    case EACCES:
    case EPERM: return -5000;    // access denied
    case EROFS: return -44;      // volume write-protected
    case ENOSPC:
    case EDQUOT: return -34;     // disk full
    case ENAMETOOLONG: return -37;  // bad name
    default: return -36;         // I/O error
    }
}

// The attribute's bytes; empty when the file has none or its file system
// keeps no user attributes.
int32_t ReadAttribute(const std::filesystem::path& file, std::string& bytes)
{
    const int error = platform::ReadExtendedAttribute(file, kFinderInfoAttribute, bytes);
    if (error == ENODATA || platform::IsAttributeUnsupported(error)) {
        bytes.clear();
        return 0;
    }
    return error == 0 ? 0 : StatusFromErrno(error);
}

}  // namespace

int32_t GetFileFinderInfo(const std::filesystem::path& file, FinderInfoBytes& info)
{
    std::string bytes;
    if (int32_t status = ReadAttribute(file, bytes); status != 0) return status;
    FinderInfoBytes result{};
    if (!bytes.empty()) std::memcpy(result.data(), bytes.data(), std::min(bytes.size(), result.size()));
    info = result;
    return 0;
}

int32_t SetFileFinderInfo(const std::filesystem::path& file, const FinderInfoBytes& info)
{
    std::string bytes;
    if (int32_t status = ReadAttribute(file, bytes); status != 0) return status;
    if (bytes.size() < kAttributeSize) bytes.resize(kAttributeSize, '\0');
    std::memcpy(bytes.data(), info.data(), info.size());
    const int error = platform::WriteExtendedAttribute(file, kFinderInfoAttribute, bytes);
    return error == 0 ? 0 : StatusFromErrno(error);
}
