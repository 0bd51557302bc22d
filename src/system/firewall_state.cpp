/*
 * Gives fixed answers, 0 and "not known", without asking the system.
 */
#include "system/firewall_state.h"

int GetFirewallState()
{
    return 0;
}

int GetFirewallStateNoThrow()
{
    return GetFirewallState();
}

const char* GetFirewallStateDescription()
{
    return "not known";
}
