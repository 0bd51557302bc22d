// The recording implementation of the Debug menu's services
// (core/debug_services.h) that test programs install: each call is counted
// instead of reaching transfer windows or a crash reporter.
#pragma once

namespace test_support {

struct DebugServiceCalls {
    int dumpTransferWindows = 0;
    int testCrash = 0;
};

// Installs the recorder as both services and forgets earlier calls.
void InstallDebugServicesRecorder();

// The calls made since the recorder was installed.
DebugServiceCalls& RecordedDebugServiceCalls();

}  // namespace test_support
