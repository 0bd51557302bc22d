#include "core/logging.h"

#include "core/backtrace_log.h"
#include "core/log_ludra_file_manager.h"
#include "core/log_object.h"
#include "core/log_os_logger.h"
#include "core/log_serial_queue.h"
#include "core/stderr_capture.h"
#include "platform/system_log.h"
#include "platform/file_descriptor.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace Utilities {

namespace {

constexpr std::size_t kMaximumTraceReports = 50;

// Redirects descriptor 2 into a new pipe when it is not a terminal and
// starts the reader; nothing happens when the pipe cannot be made.
Log* CaptureStandardError()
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
    static StderrCapture* capture = nullptr;
    static pid_t capturingProcess = 0;
    reader = new SerialQueue;
    // The capture owns the read end and keeps the original for the rest of the run.
    capture = new StderrCapture(readEnd.release(), original.release(), *log);
    capturingProcess = ::getpid();
    reader->async([] { capture->run(); });
    // Registered before the exception logging's exit handler, so it runs
    // after it and also takes what that handler writes. A child forked
    // without exec leaves the pipe to its parent.
    std::atexit([] {
        if (::getpid() == capturingProcess) capture->drain();
    });
    return log;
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

        mStderrLog.store(CaptureStandardError());
    });
}

void Logging::logTranscriptLine(std::string_view line)
{
    if (Log* log = mTranscriptLog.load()) log->log(LogFlag::Info, std::string(line), true);
}

Log* Logging::transcriptLog() const
{
    return mTranscriptLog.load();
}

Log* Logging::stderrLog() const
{
    return mStderrLog.load();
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
