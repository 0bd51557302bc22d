// Puts the SOCKS gateway settings back to their defaults after a test that
// used a gateway, so that later tests of the program connect directly.
#pragma once

#include "prefs/preferences_table.h"

namespace protocol_test {

inline void ResetGatewaySettings()
{
    UseSocksGateway.Set(false);
    SocksGateway.Set("");
    SocksGatewayPort.Set(0);
    ProxyUsername.Set("");
    ProxyPassword.Set("");
}

}  // namespace protocol_test
