// The SFTP engine's error values (all in the Mac OS domain) and the wire
// constants of SFTP version 3: packet types, open flags, attribute flags and
// status codes, with the names the transcript shows for them.
#pragma once

#include "core/domain_error.h"

#include <cstdint>

inline constexpr DomainError SFTP_WOULD_BLOCK_ERR{kErrorDomainMacOS, 24000};
inline constexpr DomainError SFTP_NOT_CONNECTED_ERR{kErrorDomainMacOS, 24001};
inline constexpr DomainError SFTP_BAD_REPLY_ERR{kErrorDomainMacOS, 24002};
inline constexpr DomainError SFTP_NOT_A_FOLDER_ERR{kErrorDomainMacOS, 24003};
inline constexpr DomainError SFTP_FTP_ONLY_ERR{kErrorDomainMacOS, 24004};
inline constexpr DomainError SFTP_NO_USER_NAME_ERR{kErrorDomainMacOS, 24005};
inline constexpr DomainError SFTP_FOLDER_EXISTS_ERR{kErrorDomainMacOS, 24006};
inline constexpr DomainError SFTP_FILE_EXISTS_ERR{kErrorDomainMacOS, 24007};
inline constexpr DomainError SFTP_IS_A_FOLDER_ERR{kErrorDomainMacOS, 24008};
inline constexpr DomainError SFTP_HOST_KEY_CHANGED_ERR{kErrorDomainMacOS, 24010};
// ssh connected, but no answer to the first request came within the stall
// limit: no SSH server listens on the port (an FTP or web server may).
inline constexpr DomainError SFTP_NO_SSH_ANSWER_ERR{kErrorDomainMacOS, 24011};
inline constexpr int32_t kSFTPStatusErrorBase = 24100;
inline constexpr DomainError SFTP_EOF_ERR{kErrorDomainMacOS, 24101};
inline constexpr DomainError SFTP_NO_SUCH_FILE_ERR{kErrorDomainMacOS, 24102};
inline constexpr DomainError SFTP_PERMISSION_DENIED_ERR{kErrorDomainMacOS, 24103};
inline constexpr DomainError SFTP_FAILURE_ERR{kErrorDomainMacOS, 24104};
inline constexpr DomainError SFTP_BAD_MESSAGE_ERR{kErrorDomainMacOS, 24105};
inline constexpr DomainError SFTP_NO_CONNECTION_ERR{kErrorDomainMacOS, 24106};
inline constexpr DomainError SFTP_CONNECTION_LOST_ERR{kErrorDomainMacOS, 24107};
inline constexpr DomainError SFTP_OP_UNSUPPORTED_ERR{kErrorDomainMacOS, 24108};

// A server status code other than 0 as an error value.
constexpr DomainError SFTPStatusError(uint32_t code)
{
    return code == 0 ? DomainError{} : DomainError{kErrorDomainMacOS, int32_t(kSFTPStatusErrorBase + code)};
}

namespace sftp {

enum EPacketType : uint8_t {
    SSH2_FXP_INIT = 1,
    SSH2_FXP_VERSION = 2,
    SSH2_FXP_OPEN = 3,
    SSH2_FXP_CLOSE = 4,
    SSH2_FXP_READ = 5,
    SSH2_FXP_WRITE = 6,
    SSH2_FXP_STAT_VERSION_0 = 7,
    SSH2_FXP_FSTAT = 8,
    SSH2_FXP_SETSTAT = 9,
    SSH2_FXP_FSETSTAT = 10,
    SSH2_FXP_OPENDIR = 11,
    SSH2_FXP_READDIR = 12,
    SSH2_FXP_REMOVE = 13,
    SSH2_FXP_MKDIR = 14,
    SSH2_FXP_RMDIR = 15,
    SSH2_FXP_REALPATH = 16,
    SSH2_FXP_STAT = 17,
    SSH2_FXP_RENAME = 18,
    SSH2_FXP_STATUS = 101,
    SSH2_FXP_HANDLE = 102,
    SSH2_FXP_DATA = 103,
    SSH2_FXP_NAME = 104,
    SSH2_FXP_ATTRS = 105,
};

enum EOpenFlags : uint32_t {
    SSH2_FXF_READ = 0x01,
    SSH2_FXF_WRITE = 0x02,
    SSH2_FXF_APPEND = 0x04,
    SSH2_FXF_CREAT = 0x08,
    SSH2_FXF_TRUNC = 0x10,
    SSH2_FXF_EXCL = 0x20,
};

enum EStatus : uint32_t {
    SSH2_FX_OK = 0,
    SSH2_FX_EOF = 1,
};

// The largest packet accepted from the server. Replies to this engine's
// requests stay far below it (a DATA reply carries at most one block); a
// length field above it is not a packet at all, such as a shell's greeting
// printed on ssh's standard output.
inline constexpr uint32_t kMaxReplyLength = 256 * 1024;

// The transcript name of a request type, "SSH2_FXP_UNKNOWN" outside 1 to 20.
const char* RequestTypeName(int type);
// The transcript name of a status code, "SSH2_FX_UNKNOWN" above 8.
const char* StatusName(uint32_t code);
// The names of the set open flags, each with a leading blank.
const char* OpenFlagName(uint32_t flag);

}  // namespace sftp
