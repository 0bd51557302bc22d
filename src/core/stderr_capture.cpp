#include "core/stderr_capture.h"

#include "core/log_text.h"
#include "platform/system_log.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <unistd.h>

namespace Utilities {

std::vector<std::string> StderrLineSplitter::append(std::string_view bytes)
{
    mPending.append(bytes);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t feed = mPending.find('\n'); feed != std::string::npos; feed = mPending.find('\n', start)) {
        lines.push_back(DecodeUtf8Lossily(std::string_view(mPending).substr(start, feed + 1 - start)));
        start = feed + 1;
    }
    mPending.erase(0, start);
    return lines;
}

std::optional<std::string> StderrLineSplitter::finish()
{
    if (mPending.empty()) return std::nullopt;
    std::string rest = DecodeUtf8Lossily(mPending);
    mPending.clear();
    return rest;
}

StderrCapture::StderrCapture(int readDescriptor, int copyDescriptor, Log& log)
    : mReadDescriptor(readDescriptor)
    , mCopyDescriptor(copyDescriptor)
    , mLog(log)
{
}

StderrCapture::~StderrCapture()
{
    if (mReadDescriptor >= 0) ::close(mReadDescriptor);
}

void StderrCapture::run()
{
    // A closed original target must end the copying, not the process.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

    StderrLineSplitter splitter;
    char buffer[2048];
    for (;;) {
        ssize_t count = ::read(mReadDescriptor, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            Log::shared().log(LogFlag::Error,
                              std::string("Standard error redirect stream encountered a read error (") +
                                  std::strerror(errno) + ")",
                              false);
            break;
        }
        if (count == 0) break;
        copyToOriginal(buffer, static_cast<std::size_t>(count));
        for (std::string& line : splitter.append(std::string_view(buffer, static_cast<std::size_t>(count)))) {
            mLog.log(LogFlag::Info, std::move(line), true);
        }
        mLog.flush();
    }
    // A last line without a line feed is evidence too.
    if (auto rest = splitter.finish()) {
        mLog.log(LogFlag::Info, std::move(*rest), true);
        mLog.flush();
    }
    platform::SystemLog(platform::kLogSubsystem, "default", platform::LogLevel::Default,
                        "Standard error redirect ended");
    ::close(mReadDescriptor);
    mReadDescriptor = -1;
}

void StderrCapture::copyToOriginal(const char* bytes, std::size_t count)
{
    while (mCopyDescriptor >= 0 && count > 0) {
        ssize_t written = ::write(mCopyDescriptor, bytes, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            mCopyDescriptor = -1;  // gone (a closed pipe, a full disk): stop copying
            return;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

}  // namespace Utilities
