// Addresses handed to other programs or stored beside files never carry a
// password: this gives the address with the password of its user
// information left out.
#pragma once

#include <string>

namespace Utilities {

// "ftp://joe:secret@host/" becomes "ftp://joe@host/", "ftp://:secret@host/"
// becomes "ftp://host/". The user information ends at the authority's last
// '@', so that a password holding an unencoded '@' goes as a whole. Text
// that is not "scheme://..." is returned unchanged.
std::string AddressWithoutPassword(const std::string& address);

}  // namespace Utilities
