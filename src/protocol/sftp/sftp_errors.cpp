/*
 * Turns the numbers of the SFTP protocol into constant text; each function returns a static string
 * that needs no freeing, is never null, and has a fallback for values it does not know.
 */
#include "protocol/sftp/sftp_errors.h"

#include <array>

namespace sftp {

const char* RequestTypeName(int type)
{
    // The position is the type number, so the order must not change and gaps need a filler entry:
    // type 3 gives SSH2_FXP_OPEN.
    static constexpr std::array<const char*, 21> names = {
        "SSH2_FXP_UNKNOWN",  "SSH2_FXP_INIT",     "SSH2_FXP_UNKNOWN", "SSH2_FXP_OPEN",
        "SSH2_FXP_CLOSE",    "SSH2_FXP_READ",     "SSH2_FXP_WRITE",   "SSH2_FXP_STAT_VERSION_0",
        "SSH2_FXP_FSTAT",    "SSH2_FXP_SETSTAT",  "SSH2_FXP_FSETSTAT", "SSH2_FXP_OPENDIR",
        "SSH2_FXP_READDIR",  "SSH2_FXP_REMOVE",   "SSH2_FXP_MKDIR",   "SSH2_FXP_RMDIR",
        "SSH2_FXP_REALPATH", "SSH2_FXP_STAT",     "SSH2_FXP_RENAME",  "SSH2_FXP_READLINK",
        "SSH2_FXP_SYMLINK",
    };
    return type >= 1 && type <= 20 ? names[type] : names[0];
}

const char* StatusName(uint32_t code)
{
    static constexpr std::array<const char*, 9> names = {
        "SSH2_FX_OK",      "SSH2_FX_EOF",           "SSH2_FX_NO_SUCH_FILE",
        "SSH2_FX_PERMISSION_DENIED", "SSH2_FX_FAILURE", "SSH2_FX_BAD_MESSAGE",
        "SSH2_FX_NO_CONNECTION", "SSH2_FX_CONNECTION_LOST", "SSH2_FX_OP_UNSUPPORTED",
    };
    // The code is unsigned, so one comparison covers every value outside the table.
    return code < names.size() ? names[code] : "SSH2_FX_UNKNOWN";
}

const char* OpenFlagName(uint32_t flag)
{
    // Matches a single flag, not a combination, which would give the empty string. The leading
    // space lets the names of several flags be strung together.
    switch (flag) {
    case SSH2_FXF_READ: return " SSH2_FXF_READ";
    case SSH2_FXF_WRITE: return " SSH2_FXF_WRITE";
    case SSH2_FXF_APPEND: return " SSH2_FXF_APPEND";
    case SSH2_FXF_CREAT: return " SSH2_FXF_CREAT";
    case SSH2_FXF_TRUNC: return " SSH2_FXF_TRUNC";
    case SSH2_FXF_EXCL: return " SSH2_FXF_EXCL";
    default: return "";
    }
}

}  // namespace sftp
