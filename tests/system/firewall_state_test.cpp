#include "system/firewall_state.h"

#include <gtest/gtest.h>

#include <string>

TEST(FirewallState, UnknownStateBlamesNoFirewall)
{
    EXPECT_EQ(GetFirewallState(), 0);
    EXPECT_EQ(GetFirewallStateNoThrow(), 0);
    EXPECT_EQ(std::string(GetFirewallStateDescription()), "not known");
}
