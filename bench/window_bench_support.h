// What the side-by-side benchmarks that drive transfer windows share.
#pragma once

#include "support/engine/engine_fakes.h"

namespace peer_bench {

// The window's command ended without an error sheet, a command error or
// an escaped exception (since EngineCalls() was last cleared).
inline bool WindowReportedNoError()
{
    for (const char* failure : {"ErrorSheet", "ReportCommandError", "WindowException"})
        if (!test_support::EngineCallsStartingWith(failure).empty()) return false;
    return true;
}

}  // namespace peer_bench
