// The listings, transfers, abort and index search are not part of this
// engine yet: each answers at once that it is unavailable, and the transfer
// engine shows that as the operation's failure.
#include "protocol/ftp/ftp.h"

namespace {

// "unimplemented" in the Mac OS domain.
constexpr DomainError kNotAvailable{kErrorDomainMacOS, -4};

}  // namespace

DomainError FTP::ftp_list(CodedFFnameList*) { return kNotAvailable; }
DomainError FTP::ftp_verbose_list(const char*, char**) { return kNotAvailable; }
DomainError FTP::ftp_retrieve(const char*, bool, bool, char*, int64_t, int64_t*, int64_t*, int64_t*, bool*, bool)
{
    return kNotAvailable;
}
DomainError FTP::ftp_store_setup(const char*, bool, bool, bool, bool, int64_t, int64_t*) { return kNotAvailable; }
bool FTP::ftp_can_send() { return false; }
int64_t FTP::ftp_bytes_unsent() { return 0; }
DomainError FTP::ftp_store(const char*, int64_t, int32_t, bool, char*, int, int32_t*, int64_t, int64_t*)
{
    return kNotAvailable;
}
DomainError FTP::ftp_abort() { return kNotAvailable; }
DomainError FTP::ftp_xfer(bool, const char*, bool, char*, size_t) { return kNotAvailable; }
DomainError FTP::ftp_index(const char*, char**) { return kNotAvailable; }
