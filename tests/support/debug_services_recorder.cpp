#include "support/debug_services_recorder.h"

#include "core/debug_services.h"

namespace test_support {

DebugServiceCalls& RecordedDebugServiceCalls()
{
    static DebugServiceCalls calls;
    return calls;
}

}  // namespace test_support

void DumpTransferWindows()
{
    ++test_support::RecordedDebugServiceCalls().dumpTransferWindows;
}

void CrashReporting::testCrash()
{
    ++test_support::RecordedDebugServiceCalls().testCrash;
}
