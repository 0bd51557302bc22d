// Whether the program is still launching: true from start-up until the
// delegate has finished launching one turn after the main loop started.
// Outside editors' events wait while it is set. Main thread only.
#pragma once

bool IsApplicationLaunching();
void SetApplicationLaunching(bool launching);
