/*
 * Keeps one process-wide idle lock in step with the prevent_sleep flags of the window slots. Both
 * window functions change their slot's fields first and then call SyncLock, which compares what
 * the whole table wants with sHoldingLock and acquires or releases only on a difference. What the
 * lock throws is logged here and does not reach their callers.
 */
#include "engine/window/sleep_prevention.h"

#include "core/exception_logging.h"
#include "engine/window/transfer_window.h"

namespace {

std::unique_ptr<platform::IdleInhibitor>& Inhibitor()
{
    static std::unique_ptr<platform::IdleInhibitor> inhibitor;
    return inhibitor;
}

platform::IdleInhibitor& GetInhibitor()
{
    auto& inhibitor = Inhibitor();
    if (!inhibitor) inhibitor = platform::MakeLoginManagerIdleInhibitor("Ludra", "A file transfer is in progress");
    return *inhibitor;
}

bool sHoldingLock = false;
// Marks a registered slot; the registration itself has nothing to hold.
char sRegistration;

// A flag counts only together with a registration, and one such window is enough to hold the lock
// for the whole program.
bool AnyWindowPreventsSleep()
{
    if (twinds == nullptr) return false;
    for (int slot = 0; slot < kTransferWindowCount; ++slot) {
        if (twinds[slot].prevent_sleep && twinds[slot].power_port != nullptr) return true;
    }
    return false;
}

void SyncLock()
{
    const bool wanted = AnyWindowPreventsSleep();
    if (wanted == sHoldingLock) return;
    if (wanted) {
        GetInhibitor().Acquire();
    } else {
        GetInhibitor().Release();
    }
    // Reached only when the call above returned: after a throw the old value stays, so the next
    // sync tries again.
    sHoldingLock = wanted;
}

}  // namespace

void update_sleep_prevention(TransferWindow* tw, bool working)
{
    if (tw->power_port == nullptr) {
        tw->power_port = &sRegistration;
        tw->power_connection = 1;
    }
    tw->prevent_sleep = working;
    try {
        SyncLock();
    } catch (...) {
        LogCurrentException();
    }
}

void remove_power_registration(TransferWindow* tw) noexcept
{
    tw->prevent_sleep = false;
    tw->power_port = nullptr;
    tw->power_connection = 0;
    tw->power_notifier = 0;
    try {
        SyncLock();
    } catch (...) {
        LogCurrentException();
    }
}

void InstallIdleInhibitor(std::unique_ptr<platform::IdleInhibitor> inhibitor)
{
    // A lock held by the old one goes back with it.
    Inhibitor() = std::move(inhibitor);
    // The new inhibitor has acquired nothing, so the next sync calls Acquire if a window still
    // prevents sleep.
    sHoldingLock = false;
}
