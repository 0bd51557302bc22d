// Headless definitions of the services the system library declares and the
// windowing library defines. Weak, like those of headless_services.cpp, so a
// program that links the Qt library gets the real ones. Standard-library
// code only: nothing of the libraries under test is needed here.
#include "support/headless_system_services.h"

#include <cstdint>

#define HEADLESS __attribute__((weak))

namespace {

bool& OptionKeyDown()
{
    static bool down = false;
    return down;
}

}  // namespace

namespace test_support {

void SetOptionKeyDown(bool down)
{
    OptionKeyDown() = down;
}

}  // namespace test_support

namespace Utilities {

HEADLESS bool isOptionKeyDown()
{
    return OptionKeyDown();
}

}  // namespace Utilities
