/*
 * Gathers reports, logs and the journal's entries into a dated folder and zips it, on a worker
 * thread started from the main thread. The worker runs its steps in order: make the folder, copy
 * the reports, export the log, build the archive. Changes of status, archive and the collecting
 * flag go back as work posted to the main run loop, where the observer is called too. A mutex
 * guards the status, folder and archive, while atomics carry the stop request and the export's
 * process id between the threads. A step that fails leaves a note and the later steps still run;
 * an exception ends the collection with the failed status.
 */
#include "ui/shell/diagnostics.h"

#include "core/exception_logging.h"
#include "platform/child_spawn.h"
#include "platform/folders.h"
#include "platform/run_loop.h"
#include "platform/system_log.h"
#include "ui/shell/zip_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

extern char** environ;

namespace {

constexpr const char* kCollectionLogName = "Diagnostics.log";
constexpr const char* kExportName = "Ludra.log";

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The program's trace reports ("… trace.txt") and its log files
// ("ludra.log" and the older "ludra.log.1"…).
bool IsReportOrLog(const std::string& name)
{
    // For "ludra.log.1" the rfind below gives 5, so the digits start at 10 and the size is 11:
    // accepted. "ludra.log." has size 10 and is refused by the last test, as no digit follows.
    if (EndsWith(name, " trace.txt")) return true;
    if (EndsWith(name, ".log")) return true;
    const size_t log = name.rfind(".log.");
    return log != std::string::npos && name.find_first_not_of("0123456789", log + 5) == std::string::npos &&
           log + 5 < name.size();
}

std::string ErrorText(int number) { return std::generic_category().message(number); }

int OpenForWriting(const std::filesystem::path& path)
{
    // The file is readable by its owner alone, and close-on-exec keeps the descriptor out of child
    // processes unless it is duplicated for them.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

}  // namespace

std::string DiagnosticsFolderName(long long unixSeconds)
{
    const std::time_t when = std::time_t(unixSeconds);
    std::tm local{};
    ::localtime_r(&when, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    return std::string("Ludra Diagnostics ") + date;
}

Diagnostics::Settings Diagnostics::ProgramSettings()
{
    Settings settings;
    settings.reportsFolder = platform::LogsFolder();
    settings.outputParent = platform::CacheFolder() / "Diagnostics";
    settings.journalRuns = platform::SystemLogUsesJournal();
    settings.exportCommand = {"journalctl", "--no-pager", "-o", "short-iso", "SYSLOG_IDENTIFIER=ludra"};
    settings.logFile = platform::SystemLogFilePath();
    return settings;
}

std::shared_ptr<Diagnostics> Diagnostics::Create(Settings settings)
{
    // The constructor is private, so make_shared can't reach it. The object must be owned by a
    // shared_ptr because collect() and PostChange() call shared_from_this().
    return std::shared_ptr<Diagnostics>(new Diagnostics(std::move(settings)));
}

Diagnostics::~Diagnostics()
{
    // The thread holds the object while it runs, so this is the thread's
    // own last reference or the collection never started.
    if (mThread.joinable()) {
        // A thread can't join itself, and a std::thread destroyed while joinable ends the process,
        // so one of the two branches has to run.
        if (mThread.get_id() == std::this_thread::get_id()) {
            mThread.detach();
        } else {
            mThread.join();
        }
    }
}

std::string Diagnostics::status() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mStatus;
}

std::optional<std::filesystem::path> Diagnostics::archive() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mArchive;
}

std::filesystem::path Diagnostics::folder() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mFolder;
}

void Diagnostics::collect()
{
    // Once stopped or run, an object does not collect again.
    if (mCollecting || mStarted || mShouldStop) return;
    mStarted = true;
    mCollecting = true;
    {
        // The lock ends before the observer is called: the observer may read status(), which takes
        // the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(mMutex);
        mStatus = kCollectingStatus;
    }
    if (mObserver) mObserver();
    mThread = std::thread([self = shared_from_this()] { self->Run(); });
}

void Diagnostics::stopCollecting()
{
    // The flag is set before the process id is read, while ExportLog() stores the id before it
    // reads the flag. Whichever thread comes first, at least one of them sees the other's value
    // and sends the signal.
    mShouldStop = true;
    if (const pid_t process = mExportProcess.load(); process > 0) ::kill(process, SIGTERM);
}

void Diagnostics::PostChange(std::function<void(Diagnostics&)> change)
{
    // The posted work holds its own reference, so the object outlives the worker until the change
    // has run. The change releases its lock before the observer is called.
    platform::RunLoop::Main().post([self = shared_from_this(), change = std::move(change)] {
        change(*self);
        if (self->mObserver) self->mObserver();
    });
}

void Diagnostics::Note(int logFd, const std::string& message)
{
    if (logFd >= 0) {
        const std::string line = message + "\n";
        if (::write(logFd, line.data(), line.size()) < 0) {
            // The note still reaches the log below.
        }
    }
    platform::SystemLog(platform::kLogSubsystem, "diagnostics", platform::LogLevel::Error, message);
}

void Diagnostics::Run()
{
    int logFd = -1;
    try {
        std::error_code error;
        std::filesystem::create_directories(mSettings.outputParent, error);
        // mkdtemp writes the unique ending into this string, so the string must be mutable and the
        // path is taken from it afterwards. The unique folder holds the dated one, which lets two
        // collections of the same day stand side by side.
        std::string pattern = (mSettings.outputParent / "collection-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) Note(-1, "mkdtemp: " + ErrorText(errno));
        const std::filesystem::path folder = std::filesystem::path(pattern) / DiagnosticsFolderName(std::time(nullptr));
        if (!std::filesystem::create_directories(folder, error) && error)
            Note(-1, "create_directories: " + error.message());
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mFolder = folder;
        }
        logFd = OpenForWriting(folder / kCollectionLogName);
        Note(logFd, "Collecting diagnostics");
        CopyReports(logFd);
        Note(logFd, "Collecting Ludra.log");
        ExportLog(logFd);
        if (logFd >= 0) ::close(logFd);
        // Marks the descriptor as closed, or the handler below would close it a second time if a
        // later step throws.
        logFd = -1;
        if (!mShouldStop) MakeArchive();
        PostChange([](Diagnostics& self) {
            std::lock_guard<std::mutex> lock(self.mMutex);
            // The stop flag is read when the change runs on the main thread, so a stop asked for
            // after the worker's last check still shows as stopped.
            self.mStatus = self.mShouldStop ? kStoppedStatus : kCollectedStatus;
        });
    } catch (...) {
        if (logFd >= 0) ::close(logFd);
        LogCurrentException();
        PostChange([](Diagnostics& self) {
            std::lock_guard<std::mutex> lock(self.mMutex);
            self.mStatus = kFailedStatus;
        });
    }
    // Posted after the final status on both paths, so that an observer that finds the collecting
    // flag cleared can read the outcome.
    PostChange([](Diagnostics& self) { self.mCollecting = false; });
}

void Diagnostics::CopyReports(int logFd)
{
    const std::filesystem::path folder = this->folder();
    std::error_code error;
    std::filesystem::directory_iterator it(mSettings.reportsFolder, error);
    if (error) Note(logFd, "directory_iterator: " + mSettings.reportsFolder.string() + ": " + error.message());
    for (const std::filesystem::directory_iterator end; !error && it != end; it.increment(error)) {
        if (mShouldStop) return;
        const std::filesystem::path& entry = it->path();
        struct stat status {};
        // lstat does not follow links, so a symbolic link fails the regular-file test below, as
        // folders do.
        if (::lstat(entry.c_str(), &status) != 0) {
            Note(logFd, "lstat: " + entry.string() + ": " + ErrorText(errno));
            continue;
        }
        if (!S_ISREG(status.st_mode) || !IsReportOrLog(entry.filename().string())) continue;
        std::error_code copyError;
        // Without an overwrite option an existing target is an error. A "Diagnostics.log" among
        // the reports therefore can't replace the collection's own log, which is already open in
        // the folder.
        std::filesystem::copy_file(entry, folder / entry.filename(), copyError);
        if (copyError) Note(logFd, "copy_file: " + entry.string() + ": " + copyError.message());
    }
    if (error) Note(logFd, "directory_iterator: " + mSettings.reportsFolder.string() + ": " + error.message());
}

void Diagnostics::ExportLog(int logFd)
{
    const std::filesystem::path target = folder() / kExportName;
    if (!mSettings.journalRuns) {
        // Without a journal the entries are in the log file.
        std::error_code error;
        std::filesystem::copy_file(mSettings.logFile, target, std::filesystem::copy_options::overwrite_existing,
                                   error);
        if (error) {
            Note(logFd, "copy_file: " + mSettings.logFile.string() + ": " + error.message());
            // Leaves an empty file under the export's name, and truncates whatever a failed copy
            // had written.
            const int empty = OpenForWriting(target);
            if (empty >= 0) ::close(empty);
        }
        return;
    }
    const int output = OpenForWriting(target);
    if (output < 0) {
        Note(logFd, "open: " + target.string() + ": " + ErrorText(errno));
        return;
    }
    std::vector<char*> arguments;
    // The spawn interface wants mutable pointers. They point into the constant settings, which
    // outlive the call.
    for (const std::string& argument : mSettings.exportCommand) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    if (logFd >= 0) {
        // The command's error output goes into the collection log, next to the notes.
        posix_spawn_file_actions_adddup2(&actions, logFd, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    // Must come after the duplications: closing from 3 upwards first would take away the
    // descriptors they copy from.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t process = 0;
    const int failed = platform::SpawnChild(process, arguments[0], &actions, arguments.data(), environ,
                                            platform::ProgramLookup::SearchPath);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output);
    if (failed != 0) {
        Note(logFd, std::string("posix_spawnp: ") + arguments[0] + ": " + ErrorText(failed));
        return;
    }
    mExportProcess = process;
    // A Stop that came before the process was known kills it now.
    if (mShouldStop) ::kill(process, SIGTERM);
    int status = 0;
    // A signal can interrupt the wait before the child has ended; without the retry the child
    // would stay unreaped and its status unread.
    while (::waitpid(process, &status, 0) < 0 && errno == EINTR) {
    }
    mExportProcess = 0;
    // An export that was asked to stop, or that ended by a signal, leaves no note here.
    if (!mShouldStop && WIFEXITED(status) && WEXITSTATUS(status) != 0)
        Note(logFd, "the export ended with status " + std::to_string(WEXITSTATUS(status)));
}

void Diagnostics::MakeArchive()
{
    const std::filesystem::path folder = this->folder();
    const std::string name = folder.filename().string() + ".zip";
    // The archive is built beside the folder, so it can't pack itself. The rename below stays
    // within one parent folder and puts "Ludra Diagnostics 2024-03-05.zip" inside "Ludra
    // Diagnostics 2024-03-05".
    const std::filesystem::path made = folder.parent_path() / name;
    std::string error;
    if (!ZipFolder(folder, made, error)) {
        Note(-1, "zip: " + error);
        return;
    }
    // A stop during the zipping takes effect here: the finished archive is deleted and none is
    // announced.
    if (mShouldStop) {
        std::error_code ignored;
        std::filesystem::remove(made, ignored);
        return;
    }
    std::error_code moveError;
    std::filesystem::rename(made, folder / name, moveError);
    if (moveError) {
        Note(-1, "rename: " + moveError.message());
        return;
    }
    // Announced after the rename, so the path given out names a complete file.
    PostChange([archive = folder / name](Diagnostics& self) {
        std::lock_guard<std::mutex> lock(self.mMutex);
        self.mArchive = archive;
    });
}
