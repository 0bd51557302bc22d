#include "platform/system_log.h"

#include "platform/file_descriptor.h"
#include "platform/folders.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* kJournalSocketPath = "/run/systemd/journal/socket";
constexpr const char* kLogFileName = "ludra.log";
constexpr off_t kRollSize = 1024 * 1024;
constexpr int kKeptOldFiles = 3;

// Set while this thread is inside SystemLog, so that anything the log's own
// code logs (a folder that cannot be made, say) cannot loop back into it.
thread_local bool tInsideSystemLog = false;

struct LevelInfo {
    LogLevel level;
    const char* name;      // in the log file
    const char* priority;  // syslog priority, as the journal takes it
};

constexpr LevelInfo kLevels[] = {
    {LogLevel::Debug, "debug", "7"},  {LogLevel::Info, "info", "6"},   {LogLevel::Default, "default", "5"},
    {LogLevel::Error, "error", "3"},  {LogLevel::Fault, "fault", "2"},
};

const LevelInfo& InfoOf(LogLevel level)
{
    for (const auto& info : kLevels) {
        if (info.level == level) return info;
    }
    return kLevels[2];
}

bool FileOnlyRequested()
{
    const char* value = std::getenv("LUDRA_LOG_FILE_ONLY");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

void AppendJournalField(std::string& out, std::string_view name, std::string_view value)
{
    out += name;
    if (value.find('\n') == std::string_view::npos) {
        out += '=';
        out += value;
    } else {
        out += '\n';
        uint64_t length = value.size();
        for (int i = 0; i < 8; ++i) {
            out += static_cast<char>(length & 0xFF);
            length >>= 8;
        }
        out += value;
    }
    out += '\n';
}

// "2024-05-01T12:34:56.789+02:00", local time.
std::string Timestamp()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char date[32];
    char offset[8];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    std::strftime(offset, sizeof offset, "%z", &local);  // "+0200"
    char text[64];
    std::snprintf(text, sizeof text, "%s.%03d%.3s:%.2s", date, static_cast<int>(millis), offset,
                  std::strlen(offset) >= 5 ? offset + 3 : "00");
    return text;
}

// Line breaks would split one entry over several lines; the backslash is
// escaped too so that the escapes stay unambiguous.
void AppendEscaped(std::string& out, std::string_view text)
{
    for (char c : text) {
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        default: out += c;
        }
    }
}

std::string LogFileLine(std::string_view subsystem, std::string_view category, LogLevel level,
                        std::string_view message)
{
    std::string line = Timestamp();
    line.reserve(line.size() + subsystem.size() + category.size() + message.size() + 16);
    line += ' ';
    AppendEscaped(line, subsystem);
    line += ' ';
    AppendEscaped(line, category);
    line += ' ';
    line += InfoOf(level).name;
    line += ": ";
    AppendEscaped(line, message);
    line += '\n';
    return line;
}

// The journal's socket; sends never block (a full journal makes the entry go
// to the file instead).
class JournalSender {
public:
    JournalSender()
    {
        mFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        mAddress.sun_family = AF_UNIX;
        std::strncpy(mAddress.sun_path, kJournalSocketPath, sizeof mAddress.sun_path - 1);
    }

    bool send(const std::string& datagram)
    {
        if (mFd < 0) return false;
        const ssize_t sent = ::sendto(mFd, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                                      address(), sizeof mAddress);
        if (sent == static_cast<ssize_t>(datagram.size())) return true;
        if (sent < 0 && (errno == EMSGSIZE || errno == ENOBUFS)) return sendThroughMemoryFile(datagram);
        return false;
    }

private:
    const sockaddr* address() const { return reinterpret_cast<const sockaddr*>(&mAddress); }

    // An entry too large for one datagram travels as a sealed memory file
    // whose descriptor the datagram carries.
    bool sendThroughMemoryFile(const std::string& datagram)
    {
        const FileDescriptor memory(::memfd_create("ludra-journal-entry", MFD_CLOEXEC | MFD_ALLOW_SEALING));
        if (!memory) return false;
        bool ok = WriteAll(memory.get(), datagram) == std::error_code() &&
                  ::fcntl(memory.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0;
        if (ok) {
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
            msghdr message{};
            message.msg_name = const_cast<sockaddr*>(address());
            message.msg_namelen = sizeof mAddress;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            cmsghdr* header = CMSG_FIRSTHDR(&message);
            header->cmsg_level = SOL_SOCKET;
            header->cmsg_type = SCM_RIGHTS;
            header->cmsg_len = CMSG_LEN(sizeof(int));
            const int descriptor = memory.get();
            std::memcpy(CMSG_DATA(header), &descriptor, sizeof(int));
            ok = ::sendmsg(mFd, &message, MSG_DONTWAIT | MSG_NOSIGNAL) >= 0;
        }
        return ok;
    }

    int mFd = -1;
    sockaddr_un mAddress{};
};

// The rolling log file. Each entry is one write() to a descriptor opened
// with O_APPEND, so lines of several threads or processes never interleave.
// Another process may roll the file: the path is checked before each write
// and opened afresh when it names another file.
class LogFileWriter {
public:
    void write(const std::string& line)
    {
        std::lock_guard lock(mLock);
        if (!ensureOpen()) return;
        if (const std::error_code failed = WriteAll(mFd.get(), line)) {
            closeFile();
            return;
        }
        const off_t size = ::lseek(mFd.get(), 0, SEEK_CUR);
        if (size > kRollSize) roll();
    }

private:
    bool ensureOpen()
    {
        if (mFd && pathNamesOpenFile()) return true;
        closeFile();
        try {
            mPath = SystemLogFilePath();
        } catch (...) {
            return false;
        }
        mFd.reset(::open(mPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        return bool(mFd);
    }

    bool pathNamesOpenFile() const
    {
        struct stat atPath {};
        struct stat open {};
        return ::stat(mPath.c_str(), &atPath) == 0 && ::fstat(mFd.get(), &open) == 0 && atPath.st_dev == open.st_dev &&
               atPath.st_ino == open.st_ino;
    }

    void closeFile() { mFd.reset(); }

    // ludra.log.2 -> .3, .1 -> .2, ludra.log -> .1; the next entry starts a
    // new file. The lock keeps two processes from rolling the same file twice.
    void roll()
    {
        if (::flock(mFd.get(), LOCK_EX) == 0 && pathNamesOpenFile()) {
            const std::string base = mPath.string();
            for (int index = kKeptOldFiles - 1; index >= 1; --index) {
                ::rename((base + "." + std::to_string(index)).c_str(), (base + "." + std::to_string(index + 1)).c_str());
            }
            ::rename(base.c_str(), (base + ".1").c_str());
        }
        closeFile();  // also releases the lock
    }

    std::mutex mLock;
    std::filesystem::path mPath;
    FileDescriptor mFd;
};

// Never destroyed: entries may be logged while the process exits.
JournalSender& Journal()
{
    static JournalSender* sender = new JournalSender;
    return *sender;
}

LogFileWriter& LogFile()
{
    static LogFileWriter* writer = new LogFileWriter;
    return *writer;
}

}  // namespace

void SystemLog(std::string_view subsystem, std::string_view category, LogLevel level,
               std::string_view message) noexcept
{
    if (tInsideSystemLog) return;
    tInsideSystemLog = true;
    const int savedErrno = errno;
    try {
        if (!SystemLogUsesJournal() || !Journal().send(JournalDatagram(subsystem, category, level, message))) {
            LogFile().write(LogFileLine(subsystem, category, level, message));
        }
    } catch (...) {
        // Nowhere left to report it: standard error may itself lead here.
    }
    errno = savedErrno;
    tInsideSystemLog = false;
}

std::filesystem::path SystemLogFilePath()
{
    return LogsFolder() / kLogFileName;
}

bool SystemLogUsesJournal()
{
    return !FileOnlyRequested() && ::access(kJournalSocketPath, F_OK) == 0;
}

std::string JournalDatagram(std::string_view subsystem, std::string_view category, LogLevel level,
                            std::string_view message)
{
    std::string datagram;
    datagram.reserve(message.size() + subsystem.size() + category.size() + 96);
    AppendJournalField(datagram, "MESSAGE", message);
    AppendJournalField(datagram, "PRIORITY", InfoOf(level).priority);
    AppendJournalField(datagram, "SYSLOG_IDENTIFIER", "ludra");
    AppendJournalField(datagram, "LUDRA_SUBSYSTEM", subsystem);
    AppendJournalField(datagram, "LUDRA_CATEGORY", category);
    return datagram;
}

}  // namespace platform
