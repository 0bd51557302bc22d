// The login manager's idle lock where there is no system bus: taking and
// giving it back does nothing, never waits, and the object goes away
// cleanly.
#include "platform/idle_inhibitor.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(IdleInhibitor, WithoutASystemBusTheLockDoesNothing)
{
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus_socket", 1);
    auto inhibitor = platform::MakeLoginManagerIdleInhibitor("Ludra", "A file transfer is in progress");
    inhibitor->Acquire();
    inhibitor->Release();
    inhibitor->Acquire();
    inhibitor.reset();  // joins its worker and gives back nothing
    SUCCEED();
}

}  // namespace
