// What the FTP engine says about the local firewall when an active-mode data
// connection fails and when it connects. Linux has no one firewall setting
// that a program may read, so the state is not known: the answer is "open"
// (0), which never blames a firewall for a failure it may not have caused.
#pragma once

// 0 open, 1 blocking all but essential services, 2 limited to listed
// applications. Here always 0.
int GetFirewallState();
// The same; never raises.
int GetFirewallStateNoThrow();
// "not known".
const char* GetFirewallStateDescription();
