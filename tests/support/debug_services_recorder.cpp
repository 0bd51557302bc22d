/*
 * Counts the calls to two debug services: one shared object implements both interfaces and adds to
 * a static record that tests read through RecordedDebugServiceCalls. Installing sets the counts to
 * zero first, so each install starts afresh.
 */
#include "support/debug_services_recorder.h"

#include "core/debug_services.h"

#include <memory>

namespace {

class DebugServicesRecorder final : public TransferWindowDebugging, public CrashReporter {
public:
    void DumpTransferWindows() override { ++test_support::RecordedDebugServiceCalls().dumpTransferWindows; }
    void testCrash() override { ++test_support::RecordedDebugServiceCalls().testCrash; }
};

}  // namespace

namespace test_support {

void InstallDebugServicesRecorder()
{
    RecordedDebugServiceCalls() = {};
    const auto recorder = std::make_shared<DebugServicesRecorder>();
    InstallTransferWindowDebugging(recorder);
    InstallCrashReporter(recorder);
}

DebugServiceCalls& RecordedDebugServiceCalls()
{
    static DebugServiceCalls calls;
    return calls;
}

}  // namespace test_support
