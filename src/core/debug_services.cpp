/*
 * Routes the two debug calls to replaceable objects, each held in its own service slot with a
 * quiet default. Installing and calling go through the same accessor, so both name the same
 * interface and default.
 */
#include "core/debug_services.h"

#include "core/service_slot.h"

#include <cstdlib>

namespace {

class QuietTransferWindowDebugging final : public TransferWindowDebugging {
public:
    void DumpTransferWindows() override {}
};

class QuietCrashReporter final : public CrashReporter {
public:
    // abort raises SIGABRT, one of the signals core/crash_signals.h catches, so a test crash still
    // leaves a report where those handlers are installed.
    [[noreturn]] void testCrash() override { std::abort(); }
};

Utilities::ServiceSlot<TransferWindowDebugging>& DebuggingSlot()
{
    return Utilities::StaticServiceSlot<TransferWindowDebugging, QuietTransferWindowDebugging>();
}

Utilities::ServiceSlot<CrashReporter>& CrashReporterSlot()
{
    return Utilities::StaticServiceSlot<CrashReporter, QuietCrashReporter>();
}

}  // namespace

void InstallTransferWindowDebugging(std::shared_ptr<TransferWindowDebugging> debugging)
{
    DebuggingSlot().Install(std::move(debugging));
}

void InstallCrashReporter(std::shared_ptr<CrashReporter> reporter)
{
    CrashReporterSlot().Install(std::move(reporter));
}

void DumpTransferWindows()
{
    DebuggingSlot().Get()->DumpTransferWindows();
}

void CrashReporting::testCrash()
{
    CrashReporterSlot().Get()->testCrash();
}
