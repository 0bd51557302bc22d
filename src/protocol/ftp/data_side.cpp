// The data-connection and item operations (listings, transfers, item
// commands) are not part of this engine yet: each answers at once that it is
// unavailable, and the transfer engine shows that as the operation's failure.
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
DomainError FTP::ftp_delete(const char*) { return kNotAvailable; }
DomainError FTP::ftp_rename(const char*, const char*) { return kNotAvailable; }
DomainError FTP::ftp_mkdir(const char*, int32_t*) { return kNotAvailable; }
DomainError FTP::ftp_rmdir(const char*) { return kNotAvailable; }
DomainError FTP::ftp_info(const char*, int64_t*, int64_t*) { return kNotAvailable; }
DomainError FTP::ftp_size(const char*, int64_t*) { return kNotAvailable; }
DomainError FTP::ftp_modtime(const char*, int64_t*) { return kNotAvailable; }
DomainError FTP::ftp_set_modtime(const char*, int64_t) { return kNotAvailable; }
DomainError FTP::ftp_chmod(const char*, int32_t) { return kNotAvailable; }
DomainError FTP::ftp_abort() { return kNotAvailable; }
DomainError FTP::ftp_set_macb(bool) { return kNotAvailable; }
DomainError FTP::ftp_toggle_dirstyle(bool*) { return kNotAvailable; }
DomainError FTP::ftp_set_mode(bool, bool) { return kNotAvailable; }
DomainError FTP::ftp_set_port(unsigned long, uint16_t) { return kNotAvailable; }
DomainError FTP::ftp_pasv(uint32_t*, uint16_t*) { return kNotAvailable; }
DomainError FTP::ftp_epsv(uint32_t*, uint16_t*) { return kNotAvailable; }
DomainError FTP::ftp_setup_dataconn(long, bool, bool, const char*) { return kNotAvailable; }
DomainError FTP::ftp_disconnect_dataconn(bool) { return kNotAvailable; }
DomainError FTP::ftp_xfer(bool, const char*, bool, char*, size_t) { return kNotAvailable; }
DomainError FTP::ftp_index(const char*, char**) { return kNotAvailable; }
void FTP::ftp_reset_data_connection_logic() {}
