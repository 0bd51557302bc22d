// The running system's version as the launch line and the status display
// read it: the kernel release's first three numbers, their packed form (two
// decimal digits of 4 bits each for major, minor and patch: 6.1.7 is
// 0x060107), the text ("%d.%d.%d", without ".0" when the patch is 0) and
// the build text from os-release.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace app {

struct SystemVersion {
    int32_t major = 0;
    int32_t minor = 0;
    int32_t patch = 0;
};

// The leading "major.minor.patch" of a release text such as
// "6.1.0-18-amd64"; missing numbers are 0.
SystemVersion ParseSystemRelease(std::string_view release);
uint32_t PackSystemVersion(const SystemVersion& version);
std::string SystemVersionText(const SystemVersion& version);
// BUILD_ID of the os-release text, else its VERSION_ID; empty when neither.
std::string SystemBuildText(std::string_view osRelease);

// The same, read from uname and /etc/os-release (/usr/lib/os-release when
// the first is missing).
SystemVersion RunningSystemVersion();
std::string RunningSystemBuildText();

}  // namespace app
