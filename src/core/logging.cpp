#include "core/logging.h"

#include "core/backtrace_log.h"
#include "core/log_ludra_file_manager.h"
#include "core/log_object.h"
#include "core/log_os_logger.h"
#include "core/log_serial_queue.h"
#include "core/stderr_capture.h"
#include "platform/folders.h"
#include "platform/system_log.h"
#include "platform/file_descriptor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <source_location>
#include <fcntl.h>
#include <unistd.h>

namespace Utilities {

namespace {

constexpr std::size_t kMaximumTraceReports = 50;

// The reader of redirected standard error; never destroyed.
StderrCapture* gCapture = nullptr;

// Redirects descriptor 2 into a new pipe when it is not a terminal and
// starts the reader; nothing happens when the pipe cannot be made. The
// pipe's read end and the original target are stored for the crash handler.
Log* CaptureStandardError(std::atomic<int>& pipeEnd, std::atomic<int>& originalTarget)
{
    if (::isatty(STDERR_FILENO) != 0) return nullptr;
    // A closed descriptor 2 would be handed out as one end of the pipe.
    if (::fcntl(STDERR_FILENO, F_GETFD) < 0) return nullptr;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return nullptr;
    platform::FileDescriptor readEnd(ends[0]);
    const platform::FileDescriptor writeEnd(ends[1]);
    // The bytes still go to where standard error pointed, so that nothing a
    // terminal-less run (CI, a desktop launcher's log) shows is lost.
    platform::FileDescriptor original(::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3));
    if (::dup2(writeEnd.get(), STDERR_FILENO) < 0) return nullptr;

    auto* log = new Log;
    log->addLogger(std::make_shared<SubsystemOSLogger>(platform::kLogSubsystem, "stderr"));
    // The reader and its queue run for the rest of the process; kept here,
    // never destroyed.
    static SerialQueue* reader = nullptr;
    static pid_t capturingProcess = 0;
    reader = new SerialQueue;
    // The capture owns the read end and keeps the original for the rest of
    // the run; the crash handler reads both.
    pipeEnd.store(readEnd.get());
    originalTarget.store(original.get());
    gCapture = new StderrCapture(readEnd.release(), original.release(), *log);
    capturingProcess = ::getpid();
    reader->async([] { gCapture->run(); });
    // Registered before the exception logging's exit handler, so it runs
    // after it and also takes what that handler writes. A child forked
    // without exec leaves the pipe to its parent.
    std::atexit([] {
        if (::getpid() == capturingProcess) gCapture->drain();
    });
    return log;
}

// Without a writable logs folder the trace reports (and the log file, when
// there is no journal) are lost: a person who starts the program from a
// terminal learns it once, at start.
void SayWhenLogsFolderIsUnwritable()
{
    std::filesystem::path folder;
    try {
        folder = platform::LogsFolder();
    } catch (...) {
        return;
    }
    if (::access(folder.c_str(), W_OK | X_OK) == 0) return;
    const int error = errno;
    std::fprintf(stderr, "Ludra cannot write to its logs folder \u201c%s\u201d (%s): %s are lost.\n", folder.c_str(),
                 std::strerror(error), platform::SystemLogUsesJournal() ? "trace reports" : "the log and trace reports");
    std::fflush(stderr);
}

}  // namespace

Logging& Logging::shared()
{
    static Logging* instance = new Logging;
    return *instance;
}

void Logging::setup()
{
    std::call_once(mSetUp, [this] {
        Log::shared().addLogger(OSLogger::shared());

        auto* transcript = new Log;
        transcript->addLogger(std::make_shared<SubsystemOSLogger>(platform::kLogSubsystem, "transcript"));
        mTranscriptLog.store(transcript);

        mStderrLog.store(CaptureStandardError(mStderrPipe, mStderrOriginal));
        SayWhenLogsFolderIsUnwritable();
    });
}

void Logging::logTranscriptLine(std::string_view line)
{
    if (Log* log = mTranscriptLog.load()) log->log(TranscriptLineMessage(std::string(line)), true);
}

LogMessage Logging::TranscriptLineMessage(std::string line)
{
    const std::source_location where = std::source_location::current();
    LogMessage message;
    message.flag = LogFlag::Info;
    message.text = std::move(line);
    message.file = where.file_name();
    message.function = where.function_name();
    message.line = where.line();
    message.timestamp = std::chrono::system_clock::now();
    return message;
}

void Logging::logTranscriptMessages(std::vector<LogMessage> messages)
{
    if (Log* log = mTranscriptLog.load()) log->logAll(std::move(messages), true);
}

Log* Logging::transcriptLog() const
{
    return mTranscriptLog.load();
}

Log* Logging::stderrLog() const
{
    return mStderrLog.load();
}

void Logging::flushStandardError()
{
    std::fflush(stderr);
    if (mStderrLog.load() != nullptr && gCapture != nullptr) gCapture->drain();
}

Logging::StandardErrorCopy Logging::standardErrorCopy() const
{
    return {mStderrPipe.load(), mStderrOriginal.load()};
}

BacktraceLog& Logging::backtraceLog()
{
    if (BacktraceLog* existing = mBacktraceLog.load()) return *existing;
    std::lock_guard lock(mMutex);
    if (BacktraceLog* existing = mBacktraceLog.load()) return *existing;
    auto manager = std::make_unique<LudraLogFileManager>("trace", "txt");
    manager->setMaximumNumberOfLogFiles(kMaximumTraceReports);
    auto* created = new BacktraceLog(std::move(manager));
    mBacktraceLog.store(created);
    return *created;
}

}  // namespace Utilities
