// What start-up does when one of its steps throws: the trace report of the
// exception, its message on standard error and, once a display is open,
// in an alert. The program then ends with status 1 without its main loop.
#pragma once

namespace app {

// Only inside a catch block. Returns the exit status, 1.
int StartUpFailed();

}  // namespace app
