#include "app/start_up_values.h"

#include "core/transcript.h"
#include "platform/bundle.h"
#include "system/date_text.h"
#include "system/text_utilities.h"

#include <sys/utsname.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace app {

namespace {

// Linux programs come from the package manager, not from a store.
constexpr const char* kEdition = "Desktop";

std::string MachineName()
{
    utsname names{};
    if (::uname(&names) != 0) return "unknown";
    return names.machine;
}

// The first of the user's languages that the bundle has a localization
// for, else its development region.
std::string BundleLanguage()
{
    const platform::Bundle& bundle = platform::Bundle::Main();
    for (const std::string& language : platform::PreferredLocalizations()) {
        std::error_code error;
        if (std::filesystem::is_directory(bundle.resourceFolder() / (language + ".lproj"), error)) return language;
    }
    return bundle.infoString("CFBundleDevelopmentRegion").value_or("en");
}

}  // namespace

void StartUpValues::SetLongApplicationName(const std::string& name)
{
    strlcpyUTF8(longApplicationName, name.c_str(), sizeof longApplicationName);
}

StartUpValues& MutableStartUpValues()
{
    static StartUpValues values;
    return values;
}

const StartUpValues& CurrentStartUpValues() { return MutableStartUpValues(); }

std::string LaunchLine(const StartUpValues& values, const std::string& machine, const std::string& language)
{
    std::vector<char> line(512 + values.systemVersionText.size() + values.systemBuildText.size() + machine.size() +
                           language.size());
    std::snprintf(line.data(), line.size(), "%s %s (%s) running on Linux %s (%s) %s\n", values.longApplicationName,
                  machine.c_str(), kEdition, values.systemVersionText.c_str(), values.systemBuildText.c_str(),
                  language.c_str());
    return line.data();
}

void WriteLaunchLines(const StartUpValues& values)
{
    tprintf("%s", LaunchLine(values, MachineName(), BundleLanguage()).c_str());
    tprintf("Launched at %s, %s (local)\n", formatISO8601String(values.launchTime).c_str(),
            formatDateForDisplayString(values.launchTime, true).c_str());
}

}  // namespace app
