// The program's start-up, main loop and quit.
//
// Start-up runs its steps in a fixed order on the main thread; each
// subsystem adds its step where the order puts it. Qt's event loop is the
// main loop and drives the platform run loop through the bridge.
#pragma once

namespace app {

// Handles the command line, starts up, runs the main loop and returns the
// exit status.
int RunApplication(int argc, char** argv);

// The handler of what no other handler takes during the run: the exception
// is shown in an alert (ReportCurrentException) and written to a trace
// report.
void MainErrorHandlerCallback();

// "Ludra <version>" from the bundle's information dictionary.
const char* VersionText();

}  // namespace app
