#include "system/address_without_password.h"

#include <algorithm>
#include <string_view>

namespace Utilities {

std::string AddressWithoutPassword(const std::string& address)
{
    const size_t colonAfterScheme = address.find(':');
    if (colonAfterScheme == std::string::npos || address.compare(colonAfterScheme + 1, 2, "//") != 0) {
        return address;
    }
    const size_t authorityStart = colonAfterScheme + 3;
    const size_t authorityEnd = std::min(address.find_first_of("/?#", authorityStart), address.size());
    const std::string_view authority(address.data() + authorityStart, authorityEnd - authorityStart);
    const size_t at = authority.rfind('@');
    if (at == std::string_view::npos) return address;
    const size_t passwordColon = authority.find(':');
    if (passwordColon == std::string_view::npos || passwordColon > at) return address;
    // With no user name before the password, the '@' goes too.
    const size_t keptFrom = passwordColon == 0 ? at + 1 : at;
    return address.substr(0, authorityStart + passwordColon) + address.substr(authorityStart + keptFrom);
}

}  // namespace Utilities
