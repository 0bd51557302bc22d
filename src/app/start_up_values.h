// The values start-up records for the rest of the run: the long application
// name (at most 99 bytes, never cut inside a UTF-8 character), the launch
// time (seconds since 1904) and the running system's version, and the two
// launch lines they make in the transcript.
#pragma once

#include "app/system_version.h"

#include <cstdint>
#include <string>

namespace app {

struct StartUpValues {
    char longApplicationName[100] = {};
    int64_t launchTime = 0;
    SystemVersion systemVersion;
    uint32_t packedSystemVersion = 0;
    std::string systemVersionText;
    std::string systemBuildText;

    // Copies the name, cut to 99 bytes at a character's start.
    void SetLongApplicationName(const std::string& name);
};

const StartUpValues& CurrentStartUpValues();
StartUpValues& MutableStartUpValues();

// The first launch line: "<name> <machine> (<edition>) running on Linux
// <version> (<build>) <language>\n".
std::string LaunchLine(const StartUpValues& values, const std::string& machine, const std::string& language);
// Both launch lines to the transcript; the second tells the launch time in
// ISO 8601 and in the user's local form.
void WriteLaunchLines(const StartUpValues& values);

}  // namespace app
