#include "platform/signal_safe_log.h"

#include "platform/signal_safe_text.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t kMessageLimit = 8192;

std::atomic<bool> gPrepared{false};
bool gUsesJournal = false;
int gJournalSocket = -1;
sockaddr_un gJournalAddress{};
char gLogFilePath[4096] = {};

// Entries are built here; a handler runs once per process, at its end.
char gEntry[kMessageLimit + 512];

struct LevelNames {
    const char* file;
    const char* priority;
};

LevelNames NamesOf(LogLevel level) noexcept
{
    switch (level) {
    case LogLevel::Debug: return {"debug", "7"};
    case LogLevel::Info: return {"info", "6"};
    case LogLevel::Default: return {"default", "5"};
    case LogLevel::Error: return {"error", "3"};
    case LogLevel::Fault: return {"fault", "2"};
    }
    return {"default", "5"};
}

void SendToJournal(const char* category, LogLevel level, const char* message, std::size_t length) noexcept
{
    SignalSafeText entry(gEntry, sizeof gEntry);
    // The binary form of MESSAGE takes any bytes, line feeds included.
    entry.append("MESSAGE\n");
    std::uint64_t size = length;
    for (int i = 0; i < 8; ++i) {
        entry.appendChar(static_cast<char>(size & 0xFF));
        size >>= 8;
    }
    entry.append(message, length).append("\nPRIORITY=").append(NamesOf(level).priority);
    entry.append("\nSYSLOG_IDENTIFIER=ludra\nLUDRA_SUBSYSTEM=").append(kLogSubsystem);
    entry.append("\nLUDRA_CATEGORY=").append(category).append("\n");
    ::sendto(gJournalSocket, entry.data(), entry.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
             reinterpret_cast<const sockaddr*>(&gJournalAddress), sizeof gJournalAddress);
}

void AppendToLogFile(const char* category, LogLevel level, const char* message, std::size_t length) noexcept
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const SignalSafeTimeFields time = SignalSafeLocalTime(now.tv_sec);
    const long offset = SignalSafeUtcOffset();
    const long offsetMinutes = (offset < 0 ? -offset : offset) / 60;

    SignalSafeText line(gEntry, sizeof gEntry);
    line.appendDecimal(time.year, 4).appendChar('-').appendDecimal(time.month, 2).appendChar('-');
    line.appendDecimal(time.day, 2).appendChar('T').appendDecimal(time.hour, 2).appendChar(':');
    line.appendDecimal(time.minute, 2).appendChar(':').appendDecimal(time.second, 2).appendChar('.');
    line.appendDecimal(static_cast<unsigned long long>(now.tv_nsec / 1000000), 3);
    line.appendChar(offset < 0 ? '-' : '+').appendDecimal(offsetMinutes / 60, 2).appendChar(':');
    line.appendDecimal(offsetMinutes % 60, 2);
    line.appendChar(' ').append(kLogSubsystem).appendChar(' ').append(category).appendChar(' ');
    line.append(NamesOf(level).file).append(": ");
    // The same escapes as every other entry of the file: one entry, one line.
    for (std::size_t i = 0; i < length; ++i) {
        switch (message[i]) {
        case '\n': line.append("\\n"); break;
        case '\r': line.append("\\r"); break;
        case '\\': line.append("\\\\"); break;
        default: line.appendChar(message[i]);
        }
    }
    line.appendChar('\n');
    const int fd = ::open(gLogFilePath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    SignalSafeWriteAll(fd, line.data(), line.size());
    ::close(fd);
}

}  // namespace

void PrepareSystemLogForSignalHandlers()
{
    PrepareSignalSafeClock();
    gUsesJournal = SystemLogUsesJournal();
    if (gUsesJournal && gJournalSocket < 0) {
        gJournalSocket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        gJournalAddress.sun_family = AF_UNIX;
        std::strncpy(gJournalAddress.sun_path, "/run/systemd/journal/socket", sizeof gJournalAddress.sun_path - 1);
    }
    try {
        const std::string path = SystemLogFilePath().string();
        if (path.size() < sizeof gLogFilePath) std::memcpy(gLogFilePath, path.c_str(), path.size() + 1);
    } catch (...) {
        gLogFilePath[0] = '\0';
    }
    gPrepared.store(true);
}

void SystemLogFromSignalHandler(const char* category, LogLevel level, const char* message,
                                std::size_t length) noexcept
{
    if (!gPrepared.load()) return;
    if (length > kMessageLimit) length = kMessageLimit;
    if (gUsesJournal && gJournalSocket >= 0) {
        SendToJournal(category, level, message, length);
    } else if (gLogFilePath[0] != '\0') {
        AppendToLogFile(category, level, message, length);
    }
}

}  // namespace platform
