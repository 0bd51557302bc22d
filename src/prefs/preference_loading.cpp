#include "prefs/preference_loading.h"

#include "prefs/preference.h"
#include "prefs/preferences_table.h"

#include "core/error.h"
#include "core/error_alerts.h"
#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/throw_with_backtrace.h"
#include "core/user_action.h"
#include "platform/user_defaults.h"
#include "system/local_files_status.h"

#include <atomic>
#include <exception>
#include <system_error>

namespace {

// Turned off by the transfer engine for the rest of the run.
std::atomic<bool> gFancyTransfersDisabled{false};

}  // namespace

bool fancy_transfers_enabled()
{
    return !gFancyTransfersDisabled.load() && FancyTransfers.Get();
}

void disable_fancy_transfers()
{
    gFancyTransfersDisabled.store(true);
}

void ResetFancyTransfersForTesting()
{
    gFancyTransfersDisabled.store(false);
}

void LoadPreferences()
{
    static bool loaded = false;
    if (loaded) return;
    loaded = true;

    try {
        LoadAllPreferences();
    } catch (...) {
        // A preference that cannot be loaded now is loaded on its first use.
        (void)OSStatusFromCurrentException();
    }
}

OSErr SavePreferences()
{
    OSErr status = 0;
    try {
        SaveAllPreferences();
    } catch (...) {
        status = static_cast<OSErr>(OSStatusFromCurrentException());  // logs it
    }
    // Whatever failed above, what was written goes to the disk: one bad
    // preference must not cost all the others. (The type settings have
    // nothing to save at quit.)
    platform::UserDefaults& domain = platform::UserDefaults::Domain(platform::kApplicationDomain);
    const std::error_code written = domain.synchronize();
    if (status == 0 && !written) return 0;
    ScopedUserAction action(LocalizedString("Preferences could not be saved", "Saving Preferences error message"));
    if (status != 0) {
        ReportError(status, nullptr);
        return status;
    }
    // The system's failure names the file and its reason.
    status = Utilities::StatusFromErrno(written.value());
    try {
        ThrowWithBacktrace(OSError(status, written.value(), domain.filePath().string()));
    } catch (...) {
        ReportCurrentException();
    }
    return status;
}

uint64_t PackLegacyTypeFlags()
{
    // A bool converts to 0 or 1, one byte each.
    return uint64_t(LegacyStuffItAutoDecode.Get()) | uint64_t(LegacyMacHostAutoDecode.Get()) << 8 |
           uint64_t(LegacyMacBinaryAutoDecode.Get()) << 16 | uint64_t(LegacyAppleSingleAutoDecode.Get()) << 24 |
           uint64_t(LegacyBinHexAutoDecode.Get()) << 32;
}
