#include "prefs/environment_storage.h"

#include "core/error.h"
#include "core/throw_with_backtrace.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

boost::optional<Utilities::Alias> EnvironmentPreferenceStorage<Utilities::Alias>::Read()
{
    const char* path = std::getenv(mVariable.c_str());
    if (path == nullptr || path[0] == '\0') return boost::none;
    std::error_code ignored;  // an existing folder is fine; any other failure shows below
    std::filesystem::create_directories(path, ignored);
    // A folder that cannot be had is no value: the next storage is tried,
    // rather than every read of the preference failing for the whole run.
    ScopedExceptionLoggingSuppression quiet;
    try {
        const Utilities::FileRef folder(path, true);
        if (folder.IsFile()) return boost::none;
        return Utilities::Alias(folder);
    } catch (const OSError&) {
        return boost::none;
    }
}
