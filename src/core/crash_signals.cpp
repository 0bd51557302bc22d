#include "core/crash_signals.h"

#include "core/log_ludra_file_manager.h"
#include "core/logging.h"
#include "platform/bundle.h"
#include "platform/signal_safe_log.h"
#include "platform/signal_safe_text.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kMaximumFrames = 128;
constexpr std::size_t kAlternateStackSize = 64 * 1024;

std::atomic<bool> gInstalled{false};
std::atomic<bool> gHandling{false};
std::atomic<bool> gReportWritten{false};

// Prepared at installation, read by the handler.
int gLogsFolder = -1;
char gNamePrefix[256] = {};    // "<application name> ", as the trace file manager names its files
char gProcessName[256] = {};
char gHeaderAfterProcess[1024] = {};  // the lines from "Identifier:" to "Code Type:"

// The handler's own buffers: it runs at most once per process.
char gText[16 * 1024];
char gStandardError[16 * 1024];
std::size_t gStandardErrorSize = 0;
void* gFrames[kMaximumFrames];

void CopyInto(char* target, std::size_t capacity, const std::string& text)
{
    const std::size_t count = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(target, text.data(), count);
    target[count] = '\0';
}

std::string Bracketed(std::string text)
{
    for (char& c : text) {
        if (c == '(') c = '[';
        if (c == ')') c = ']';
    }
    return text;
}

// Header values are padded so that each starts in column 24.
std::string HeaderLine(const std::string& label, const std::string& value)
{
    return label + std::string(label.size() < 23 ? 23 - label.size() : 1, ' ') + value + "\n";
}

void PrepareReportHeader()
{
    std::string identifier;
    std::string version;
    try {
        const platform::Bundle& main = platform::Bundle::Main();
        identifier = main.identifier();
        version = Bracketed(main.infoString("CFBundleShortVersionString").value_or("")) + " (" +
                  Bracketed(main.infoString("CFBundleVersion").value_or("")) + ")";
    } catch (...) {
        // Without a readable bundle the header has empty values.
    }
    CopyInto(gHeaderAfterProcess, sizeof gHeaderAfterProcess,
             HeaderLine("Identifier:", identifier) + HeaderLine("Version:", version) +
                 HeaderLine("Code Type:", "X86-64"));
}

void PrepareLogsFolder()
{
    try {
        Utilities::LudraLogFileManager manager("trace", "txt");
        const std::string application = manager.applicationName();
        CopyInto(gNamePrefix, sizeof gNamePrefix, application.empty() ? std::string() : application + " ");
        CopyInto(gProcessName, sizeof gProcessName, Utilities::LogFileManager::ProcessName());
        if (!manager.logsFolder().empty()) {
            gLogsFolder = ::open(manager.logsFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
    } catch (...) {
        gLogsFolder = -1;  // no folder, no report; standard error is still passed on
    }
}

const char* SignalName(int signal) noexcept
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    }
    return "signal";
}

// What is still in the standard-error pipe goes where the reader would
// have taken it: to the original target and to the log. A copy is kept
// for the report.
void PassOnStandardError() noexcept
{
    const Utilities::Logging::StandardErrorCopy copy = Utilities::Logging::shared().standardErrorCopy();
    if (copy.pipe < 0) return;
    const int flags = ::fcntl(copy.pipe, F_GETFL);
    if (flags >= 0) ::fcntl(copy.pipe, F_SETFL, flags | O_NONBLOCK);
    char chunk[4096];
    for (;;) {
        const ssize_t count = ::read(copy.pipe, chunk, sizeof chunk);
        if (count <= 0) break;
        if (copy.original >= 0) platform::SignalSafeWriteAll(copy.original, chunk, static_cast<std::size_t>(count));
        platform::SystemLogFromSignalHandler("stderr", platform::LogLevel::Info, chunk,
                                             static_cast<std::size_t>(count));
        for (ssize_t i = 0; i < count && gStandardErrorSize < sizeof gStandardError; ++i) {
            gStandardError[gStandardErrorSize++] = chunk[i];
        }
    }
}

// "<prefix>YYYY-MM-DD HH-MM-SS.uuuuuu trace.txt", the trace file manager's
// own form, so that the report counts among its files.
void AppendReportName(platform::SignalSafeText& name, const timespec& now) noexcept
{
    const platform::SignalSafeTimeFields time = platform::SignalSafeLocalTime(now.tv_sec);
    name.append(gNamePrefix).appendDecimal(time.year, 4).appendChar('-').appendDecimal(time.month, 2);
    name.appendChar('-').appendDecimal(time.day, 2).appendChar(' ').appendDecimal(time.hour, 2).appendChar('-');
    name.appendDecimal(time.minute, 2).appendChar('-').appendDecimal(time.second, 2).appendChar('.');
    name.appendDecimal(static_cast<unsigned long long>(now.tv_nsec / 1000), 6).append(" trace.txt");
}

int CreateReportFile() noexcept
{
    if (gLogsFolder < 0) return -1;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    char nameBytes[512];
    for (int attempt = 0; attempt < 8; ++attempt) {
        platform::SignalSafeText name(nameBytes, sizeof nameBytes - 1);
        AppendReportName(name, now);
        nameBytes[name.size()] = '\0';
        const int fd = ::openat(gLogsFolder, nameBytes, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
        now.tv_nsec = (now.tv_nsec + 1000) % 1000000000;  // a report of this microsecond exists: the next one
    }
    return -1;
}

void Write(int fd, const platform::SignalSafeText& text) noexcept
{
    platform::SignalSafeWriteAll(fd, text.data(), text.size());
}

// The executable mappings of /proc/self/maps: where each image's code lies.
void WriteBinaryImages(int fd) noexcept
{
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0) return;
    char line[1024];
    std::size_t length = 0;
    char chunk[4096];
    for (ssize_t count; (count = ::read(maps, chunk, sizeof chunk)) > 0;) {
        for (ssize_t i = 0; i < count; ++i) {
            if (length < sizeof line) line[length++] = chunk[i];
            if (chunk[i] != '\n') continue;
            // "start-end perms offset device inode path": the third field's x.
            const char* permissions = static_cast<const char*>(std::memchr(line, ' ', length));
            if (permissions != nullptr && permissions + 3 < line + length && permissions[3] == 'x') {
                platform::SignalSafeWriteAll(fd, line, length);
            }
            length = 0;
        }
    }
    ::close(maps);
}

void WriteReport(int signal, const siginfo_t* info) noexcept
{
    const int fd = CreateReportFile();
    if (fd < 0) return;
    platform::SignalSafeText text(gText, sizeof gText);
    const long long pid = ::getpid();
    text.append("Process:               ").append(gProcessName).append(" [").appendSigned(pid).append("]\n");
    text.append(gHeaderAfterProcess);
    text.append("Responsible:           ").append(gProcessName).append(" [").appendSigned(pid).append("]\n \n");
    text.append("Message:               Crashed on signal ").append(SignalName(signal)).appendChar('\n');
    text.append("Explanation:           signal ").appendSigned(signal).append(", code ");
    text.appendSigned(info != nullptr ? info->si_code : 0);
    if (info != nullptr && signal != SIGABRT) {
        text.append(", address ").appendHex(reinterpret_cast<std::uintptr_t>(info->si_addr));
    }
    text.append("\n \n");
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const platform::SignalSafeTimeFields time = platform::SignalSafeLocalTime(now.tv_sec);
    text.append("Stack 0:: Recorded at ").appendDecimal(time.year, 4).appendChar('-').appendDecimal(time.month, 2);
    text.appendChar('-').appendDecimal(time.day, 2).appendChar(' ').appendDecimal(time.hour, 2).appendChar(':');
    text.appendDecimal(time.minute, 2).appendChar(':').appendDecimal(time.second, 2).appendChar('\n');
    Write(fd, text);

    const int frames = ::backtrace(gFrames, kMaximumFrames);
    ::backtrace_symbols_fd(gFrames, frames, fd);

    text.clear();
    text.append(" \n");
    if (gStandardErrorSize > 0) {
        text.append("Standard error (the last lines written):\n").append(gStandardError, gStandardErrorSize);
        if (gStandardError[gStandardErrorSize - 1] != '\n') text.appendChar('\n');
        text.append(" \n");
    }
    text.append(" \nBinary Images:\n");
    Write(fd, text);
    WriteBinaryImages(fd);
    ::close(fd);
}

void CrashSignalHandler(int signal, siginfo_t* info, void* /*context*/)
{
    const int savedErrno = errno;
    // Another thread crashed first: it ends the process when it is done.
    if (gHandling.exchange(true)) {
        for (;;) ::pause();
    }
    PassOnStandardError();
    if (!gReportWritten.load()) WriteReport(signal, info);
    // SA_RESETHAND restored the default action; the signal stays blocked
    // until the handler returns, and then ends the process. A fault
    // recurs when the instruction runs again.
    errno = savedErrno;
    ::raise(signal);
}

void InstallAlternateStack()
{
    // A stack overflow leaves no room for the handler on the stack itself.
    static char* stack = new char[kAlternateStackSize];
    stack_t alternate{};
    alternate.ss_sp = stack;
    alternate.ss_size = kAlternateStackSize;
    ::sigaltstack(&alternate, nullptr);
}

}  // namespace

void InstallCrashSignalHandlers()
{
    if (gInstalled.exchange(true)) return;
    PrepareReportHeader();
    PrepareLogsFolder();
    platform::PrepareSystemLogForSignalHandlers();
    // The first call of backtrace loads the unwinder, which allocates: done
    // here, not in the handler.
    ::backtrace(gFrames, 1);
    InstallAlternateStack();

    struct sigaction action {};
    action.sa_sigaction = CrashSignalHandler;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kCrashSignals) sigaddset(&action.sa_mask, signal);
    for (int signal : kCrashSignals) ::sigaction(signal, &action, nullptr);
}

void NoteProcessEndReportWritten() noexcept
{
    gReportWritten.store(true);
}
