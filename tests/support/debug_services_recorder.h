// The headless definition of the Debug menu's services (core/debug_services.h)
// that test programs link: each call is counted instead of reaching transfer
// windows or a crash reporter.
#pragma once

namespace test_support {

struct DebugServiceCalls {
    int dumpTransferWindows = 0;
    int testCrash = 0;
};

// The calls made so far; tests reset it by assigning {}.
DebugServiceCalls& RecordedDebugServiceCalls();

}  // namespace test_support
