// Crash reporting without a client or a network: the process's crashes are
// written as trace reports by the crash-signal handlers of the core, and
// each launch records in the user defaults when the newest of them was
// written ("lastCrashDate"). Nothing is ever sent, so "lastCrashSentDate"
// is never written.
#pragma once

#include <filesystem>
#include <optional>

class CrashReportingSetup {
public:
    // Start-up, as the first step of finishing the launch: installs the
    // crash reporter whose test crash is a real crash through the crash
    // handler, then records the newest crash report of the logs folder.
    static void setup();
};

// The write time (seconds since 1970) of the newest trace report in the
// folder that tells of a crash (a fatal signal or a terminate); nothing
// when there is none. Only the folder's top level is read.
std::optional<double> NewestCrashReportTime(const std::filesystem::path& logsFolder);

// Raises "lastCrashDate" of the application's user defaults to the time
// given: a stored date that is later stays. Written at once.
void RecordCrashDate(double unixSeconds);
