// The index search is not part of this engine yet: it answers at once that
// it is unavailable, and the transfer engine shows that as its failure.
#include "protocol/ftp/ftp.h"

namespace {

// "unimplemented" in the Mac OS domain.
constexpr DomainError kNotAvailable{kErrorDomainMacOS, -4};

}  // namespace

DomainError FTP::ftp_index(const char*, char**) { return kNotAvailable; }
