#include "core/finder_info.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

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

// The attribute's bytes; an empty vector when the file has none.
int32_t ReadAttribute(const std::filesystem::path& file, std::vector<uint8_t>& bytes)
{
    for (;;) {
        ssize_t size = getxattr(file.c_str(), kFinderInfoAttribute, nullptr, 0);
        if (size < 0) {
            if (errno == ENODATA || errno == ENOTSUP) {
                bytes.clear();
                return 0;
            }
            return StatusFromErrno(errno);
        }
        bytes.resize(static_cast<size_t>(size));
        ssize_t read = getxattr(file.c_str(), kFinderInfoAttribute, bytes.data(), bytes.size());
        if (read >= 0) {
            bytes.resize(static_cast<size_t>(read));
            return 0;
        }
        if (errno != ERANGE) return StatusFromErrno(errno);  // it grew meanwhile: measure again
    }
}

}  // namespace

int32_t GetFileFinderInfo(const std::filesystem::path& file, FinderInfoBytes& info)
{
    std::vector<uint8_t> bytes;
    if (int32_t status = ReadAttribute(file, bytes); status != 0) return status;
    FinderInfoBytes result{};
    if (!bytes.empty()) std::memcpy(result.data(), bytes.data(), std::min(bytes.size(), result.size()));
    info = result;
    return 0;
}

int32_t SetFileFinderInfo(const std::filesystem::path& file, const FinderInfoBytes& info)
{
    std::vector<uint8_t> bytes;
    if (int32_t status = ReadAttribute(file, bytes); status != 0) return status;
    if (bytes.size() < kAttributeSize) bytes.resize(kAttributeSize, 0);
    std::memcpy(bytes.data(), info.data(), info.size());
    if (setxattr(file.c_str(), kFinderInfoAttribute, bytes.data(), bytes.size(), 0) != 0) {
        return StatusFromErrno(errno);
    }
    return 0;
}
