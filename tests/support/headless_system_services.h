// The headless stand-in of what the system library asks of the windows
// (isOptionKeyDown, system/applications_processes.h), for test programs that
// link no windowing library: the keyboard state is what the test says.
#pragma once

namespace test_support {

// What isOptionKeyDown answers until changed; false at start.
void SetOptionKeyDown(bool down);

}  // namespace test_support
