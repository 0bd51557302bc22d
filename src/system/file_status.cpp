/*
 * Turns errno values into the classic result codes and raises them as OSError with a backtrace.
 * The ThrowFileError forms translate through FileStatusFromErrno, while ThrowFileStatus takes a
 * finished code. Several errno values share one code, so a code cannot be turned back into its
 * errno.
 */
#include "system/file_status.h"

#include "core/error.h"
#include "core/throw_with_backtrace.h"

#include <cerrno>

namespace Utilities {

int32_t FileStatusFromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return kFileNotFoundStatus;
    case EEXIST: return kDuplicateNameStatus;
    case ENOTEMPTY:
    case EBUSY: return -47;  // fBsyErr
    case EACCES:
    case EPERM: return -5000;  // afpAccessDenied
    case EROFS: return -44;    // wPrErr
    case ENOSPC:
    case EDQUOT: return -34;  // dskFulErr
    case ENAMETOOLONG: return kBadNameStatus;
    case EXDEV: return kDifferentVolumeStatus;
    case EISDIR: return kNotAFileStatus;
    case EBADF: return kWritePermissionStatus;
    case EMFILE:
    case ENFILE: return -42;  // tmfoErr
    case EINVAL: return -50;  // paramErr
    case ENOMEM: return -108;  // memFullErr
    // An errno without a case above, such as ELOOP, becomes -36.
    default: return kIOStatus;
    }
}

void ThrowFileError(int error)
{
    ThrowWithBacktrace(OSError(FileStatusFromErrno(error)));
}

void ThrowFileError(int error, const std::string& item)
{
    ThrowWithBacktrace(OSError(FileStatusFromErrno(error), error, item));
}

void ThrowFileStatus(int32_t status)
{
    ThrowWithBacktrace(OSError(status));
}

}  // namespace Utilities
