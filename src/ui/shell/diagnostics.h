// Collecting the program's diagnostic information for support: a new dated
// folder ("Ludra Diagnostics YYYY-MM-DD") with the collection's own notes
// ("Diagnostics.log"), copies of the program's trace reports and log files,
// the program's entries of the system journal ("Ludra.log"; a copy of the
// log file when no journal runs), and at the end one zip archive of the
// folder, moved into it. The collection runs on a thread of its own and
// reports only through work posted to the main run loop; Stop ends it
// early (the export process is killed) and leaves no archive. An object
// collects at most once.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

class Diagnostics : public std::enable_shared_from_this<Diagnostics> {
public:
    struct Settings {
        std::filesystem::path reportsFolder;  // trace reports and log files, top level only
        std::filesystem::path outputParent;   // a new private folder is made in it for the collection
        bool journalRuns = false;             // export the journal, else copy logFile
        std::vector<std::string> exportCommand;
        std::filesystem::path logFile;
    };
    // The program's own: $XDG_STATE_HOME/ludra/Logs/, a folder under the
    // cache folder, and "journalctl --no-pager -o short-iso
    // SYSLOG_IDENTIFIER=ludra" while the journal takes the log.
    static Settings ProgramSettings();

    static std::shared_ptr<Diagnostics> Create(Settings settings = ProgramSettings());
    ~Diagnostics();

    // Main thread. Starts the collection unless one runs or ran.
    void collect();
    // Main thread. Asks the collection to stop and kills the export.
    void stopCollecting();

    bool collecting() const { return mCollecting; }
    bool shouldStop() const { return mShouldStop; }
    std::string status() const;
    // The archive, once the collection has finished without a stop.
    std::optional<std::filesystem::path> archive() const;
    // The folder the collection fills (empty before it made it).
    std::filesystem::path folder() const;

    // Called on the main thread after each change of status, archive or
    // collecting; the last call comes when the collection has ended.
    void setObserver(std::function<void()> observer) { mObserver = std::move(observer); }

    static constexpr const char* kCollectingStatus = "Collecting Ludra diagnostic information.";
    static constexpr const char* kCollectedStatus = "Ludra diagnostic information collected.";
    static constexpr const char* kStoppedStatus = "Stopped.";
    static constexpr const char* kFailedStatus = "An error occurred while collecting Ludra diagnostic information.";

private:
    explicit Diagnostics(Settings settings) : mSettings(std::move(settings)) {}
    void Run();
    void CopyReports(int logFd);
    void ExportLog(int logFd);
    void MakeArchive();
    void Note(int logFd, const std::string& message);
    void PostChange(std::function<void(Diagnostics&)> change);

    const Settings mSettings;
    std::atomic<bool> mCollecting{false};
    std::atomic<bool> mShouldStop{false};
    bool mStarted = false;
    std::atomic<pid_t> mExportProcess{0};
    mutable std::mutex mMutex;
    std::string mStatus;
    std::optional<std::filesystem::path> mArchive;
    std::filesystem::path mFolder;
    std::function<void()> mObserver;
    std::thread mThread;
};

// "Ludra Diagnostics 2024-03-05": the folder's name for the day given (the
// local date of seconds since 1970).
std::string DiagnosticsFolderName(long long unixSeconds);
