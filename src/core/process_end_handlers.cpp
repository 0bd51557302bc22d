// The handlers that write a last trace report when the process ends through
// std::terminate or a failing exit, and the reporter that routes exceptions
// escaping run-loop callbacks to the error handlers.
#include "core/exception_logging.h"

#include "core/backtrace_log.h"
#include "core/crash_signals.h"
#include "core/error_handler.h"
#include "core/log_object.h"
#include "core/log_serial_queue.h"
#include "core/logging.h"
#include "platform/run_loop.h"
#include "platform/system_log.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <typeinfo>

namespace {

std::terminate_handler gPreviousTerminateHandler = nullptr;
std::thread::id gMainThread;
std::atomic<bool> gTerminating{false};

std::string DemangledName(const std::type_info* type)
{
    if (type == nullptr) return "unknown exception";
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                     &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type->name());
}

// An exception that nobody caught: "<type> — <what>", as far as it can be told.
std::optional<std::string> UncaughtExceptionExplanation()
{
    std::exception_ptr uncaught = std::current_exception();
    if (!uncaught) return std::nullopt;
    std::string explanation = DemangledName(abi::__cxa_current_exception_type());
    try {
        std::rethrow_exception(uncaught);
    } catch (const std::exception& exception) {
        explanation += " \u2014 ";
        explanation += exception.what();
    } catch (...) {
    }
    return explanation;
}

void LogProcessEndFailure()
{
    platform::SystemLog(platform::kLogSubsystem, "exceptions", platform::LogLevel::Error,
                        "Writing the trace report at process end failed");
}

[[noreturn]] void TerminateHandler()
{
    // A second terminate while the report is being written (from the report
    // itself or another thread) goes straight on to the previous handler.
    if (!gTerminating.exchange(true)) {
        try {
            auto& backtraceLog = Utilities::Logging::shared().backtraceLog();
            backtraceLog.addCurrentBacktrace();
            backtraceLog.flush("Exiting due to terminate()", UncaughtExceptionExplanation(), true);
            NoteProcessEndReportWritten();  // the abort that follows writes no second one
        } catch (...) {
            LogProcessEndFailure();
        }
    }
    if (gPreviousTerminateHandler != nullptr) gPreviousTerminateHandler();
    std::abort();
}

// A normal quit (status 0) is no failure and leaves no report of its own;
// only a failing exit does. Either way the reports already queued are
// finished before the process ends.
void ExitHandler(int status, void* /*unused*/)
{
    try {
        if (status == 0) {
            Utilities::BacktraceLog::queue().sync([] {});
            return;
        }
        auto& backtraceLog = Utilities::Logging::shared().backtraceLog();
        backtraceLog.addCurrentBacktrace();
        backtraceLog.flush("Exiting due to exit()", std::nullopt, true);
    } catch (...) {
        LogProcessEndFailure();
    }
}

// Exceptions that escape a run-loop callback: on the main thread they go to
// the active error handler, elsewhere (no handlers there) to the trace log.
void ReportRunLoopException(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (...) {
        if (std::this_thread::get_id() == gMainThread) {
            HandleCurrentException();
        } else {
            LogCurrentException();
        }
    }
}

}  // namespace

void InitializeExceptionLogging()
{
    // Installing twice would make the terminate handler its own predecessor.
    static std::atomic<bool> initialized{false};
    if (initialized.exchange(true)) return;
    gMainThread = std::this_thread::get_id();
    gPreviousTerminateHandler = std::set_terminate(TerminateHandler);
    ::on_exit(ExitHandler, nullptr);
    InstallCrashSignalHandlers();
    platform::RunLoop::SetExceptionReporter(ReportRunLoopException);
    Utilities::Log::shared().log(Utilities::LogFlag::Info, "Initialized exception logging", true);
}
