// The classic file-system result codes for what Linux reports, so that every
// local-file operation raises OSError with the code its callers know
// (-43 no such item, -48 name in use, -37 bad name...).
#pragma once

#include <cstdint>
#include <string>

namespace Utilities {

inline constexpr int32_t kEndOfFileStatus = -39;        // eofErr
inline constexpr int32_t kFileNotFoundStatus = -43;     // fnfErr
inline constexpr int32_t kDuplicateNameStatus = -48;    // dupFNErr
inline constexpr int32_t kBadNameStatus = -37;          // bdNamErr
inline constexpr int32_t kIOStatus = -36;               // ioErr
inline constexpr int32_t kWritePermissionStatus = -61;  // wrPermErr
inline constexpr int32_t kMapReadStatus = -199;         // mapReadErr
inline constexpr int32_t kNotAFileStatus = -1302;       // notAFileErr
inline constexpr int32_t kDifferentVolumeStatus = -1303;  // diffVolErr

// The result code for an errno value.
int32_t FileStatusFromErrno(int error);

// Raises OSError with the result code for an errno value.
[[noreturn]] void ThrowFileError(int error);
// The same, with texts that name the item and the system's reason.
[[noreturn]] void ThrowFileError(int error, const std::string& item);

// Raises OSError with the code.
[[noreturn]] void ThrowFileStatus(int32_t status);

}  // namespace Utilities
