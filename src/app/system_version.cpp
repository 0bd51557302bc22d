#include "app/system_version.h"

#include <sys/utsname.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace app {

namespace {

// The decimal number at the front of text, consumed; 0 when there is none.
int32_t TakeNumber(std::string_view& text)
{
    int32_t number = 0;
    size_t used = 0;
    while (used < text.size() && text[used] >= '0' && text[used] <= '9' && number < 100000) {
        number = number * 10 + (text[used] - '0');
        ++used;
    }
    text.remove_prefix(used);
    return number;
}

bool TakeDot(std::string_view& text)
{
    if (text.empty() || text.front() != '.') return false;
    text.remove_prefix(1);
    return true;
}

// The value of KEY= in an os-release text, its quotes removed.
std::string OsReleaseValue(std::string_view osRelease, std::string_view key)
{
    std::istringstream lines{std::string(osRelease)};
    std::string line;
    while (std::getline(lines, line)) {
        if (line.size() <= key.size() || line.compare(0, key.size(), key) != 0 || line[key.size()] != '=') continue;
        std::string value = line.substr(key.size() + 1);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

uint32_t TwoDigits(int32_t number, int shift)
{
    const uint32_t value = uint32_t(number < 0 ? 0 : number);
    return (((value / 10) % 10) << (shift + 4)) | ((value % 10) << shift);
}

}  // namespace

SystemVersion ParseSystemRelease(std::string_view release)
{
    SystemVersion version;
    version.major = TakeNumber(release);
    if (TakeDot(release)) version.minor = TakeNumber(release);
    if (TakeDot(release)) version.patch = TakeNumber(release);
    return version;
}

uint32_t PackSystemVersion(const SystemVersion& version)
{
    return TwoDigits(version.major, 16) | TwoDigits(version.minor, 8) | TwoDigits(version.patch, 0);
}

std::string SystemVersionText(const SystemVersion& version)
{
    char text[48];
    std::snprintf(text, sizeof text, "%d.%d.%d", int(version.major), int(version.minor), int(version.patch));
    std::string result = text;
    if (version.patch == 0) result.resize(result.size() - 2);
    return result;
}

std::string SystemBuildText(std::string_view osRelease)
{
    std::string build = OsReleaseValue(osRelease, "BUILD_ID");
    if (build.empty()) build = OsReleaseValue(osRelease, "VERSION_ID");
    return build;
}

SystemVersion RunningSystemVersion()
{
    utsname names{};
    if (::uname(&names) != 0) return {};
    return ParseSystemRelease(names.release);
}

std::string RunningSystemBuildText()
{
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream file(path);
        if (!file) continue;
        std::ostringstream text;
        text << file.rdbuf();
        return SystemBuildText(text.str());
    }
    return {};
}

}  // namespace app
