#include "shortcuts/stored_list_value.h"

#include "core/error.h"
#include "core/throw_with_backtrace.h"
#include "platform/user_defaults.h"
#include "prefs/preference_sync_list.h"

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace {

constexpr int32_t kIOError = -36;

}  // namespace

void StoreListValue(const std::string& key, const std::string& domain, const platform::ValueRef& value)
{
    platform::UserDefaults& defaults = platform::UserDefaults::Domain(domain);
    bool changed = false;
    if (!platform::Equal(defaults.copyValue(key), value)) {
        if (!defaults.setValue(key, value)) {
            ThrowWithBacktrace(std::invalid_argument("The list cannot be stored under \"" + key + "\""));
        }
        changed = true;
    }
    const platform::ValueRef excludedBefore = defaults.copyValue(kExcludeSyncKeysKey);
    ExcludePreferenceKeyFromSync(key, domain);
    changed = changed || !platform::Equal(excludedBefore, defaults.copyValue(kExcludeSyncKeysKey));
    if (!changed) return;
    if (const std::error_code failure = defaults.synchronize()) {
        const bool isErrno = failure.category() == std::generic_category() || failure.category() == std::system_category();
        ThrowWithBacktrace(OSError(kIOError, isErrno ? failure.value() : EIO, defaults.filePath().string()));
    }
}
