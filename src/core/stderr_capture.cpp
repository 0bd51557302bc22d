/*
 * Takes bytes from a pipe, copies them to the original standard error and logs them as decoded
 * lines. Two callers share the work: run() waits for input in a loop, drain() makes one pass on
 * demand. Both go through takeAvailable() with mMutex held, so the line buffer and the ended flag
 * see one reader at a time. The end of the stream or a read error leads to end(), after which
 * neither reads again.
 */
#include "core/stderr_capture.h"

#include "core/log_text.h"
#include "platform/system_log.h"
#include "platform/file_descriptor.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace Utilities {

namespace {

void LogReadError(int error)
{
    Log::shared().log(LogFlag::Error,
                      std::string("Standard error redirect stream encountered a read error (") + std::strerror(error) +
                          ")",
                      false);
}

}  // namespace

// Decoding waits until a line is whole, so a UTF-8 character split between two reads is joined
// first. "ab\ncd" returns "ab\n" and keeps "cd"; "e\n" next returns "cde\n".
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
    // Reads never block, so that drain() can take what is there and return.
    int flags = ::fcntl(mReadDescriptor.get(), F_GETFL);
    if (flags >= 0) ::fcntl(mReadDescriptor.get(), F_SETFL, flags | O_NONBLOCK);
}

StderrCapture::~StderrCapture() = default;

void StderrCapture::run()
{
    // A closed original target must end the copying, not the process.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    // With the signal blocked in this thread, a write to a closed pipe fails with an error
    // instead, on which copyToOriginal() gives up the target.
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

    for (;;) {
        // Waits without the lock, or drain() could not get in until the next output. If drain()
        // then takes the bytes first, takeAvailable() finds nothing and the loop waits again.
        pollfd readable{mReadDescriptor.get(), POLLIN, 0};
        if (::poll(&readable, 1, -1) < 0 && errno != EINTR) {
            // Saved at once, since taking the lock may change errno.
            const int error = errno;
            std::lock_guard lock(mMutex);
            LogReadError(error);
            end();
            return;
        }
        std::lock_guard lock(mMutex);
        if (mEnded) return;
        if (takeAvailable() == Reading::Ended) {
            end();
            return;
        }
    }
}

// The stream stays open afterwards, so a line caught halfway is logged in two parts: "ab" now, and
// "c\n" later as a line of its own.
void StderrCapture::drain()
{
    std::lock_guard lock(mMutex);
    if (mEnded) return;
    if (takeAvailable() == Reading::Ended) {
        end();
        return;
    }
    logRest();
}

StderrCapture::Reading StderrCapture::takeAvailable()
{
    char buffer[2048];
    Reading result = Reading::Drained;
    for (;;) {
        ssize_t count = ::read(mReadDescriptor.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        // The pipe is empty but still open, unlike a count of zero, which means that every write
        // end is closed.
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (count < 0) {
            LogReadError(errno);
            result = Reading::Ended;
            break;
        }
        if (count == 0) {
            result = Reading::Ended;
            break;
        }
        copyToOriginal(buffer, static_cast<std::size_t>(count));
        for (std::string& line : mSplitter.append(std::string_view(buffer, static_cast<std::size_t>(count)))) {
            mLog.log(LogFlag::Info, std::move(line), true);
        }
    }
    mLog.flush();
    return result;
}

// A last line without a line feed is evidence too.
void StderrCapture::logRest()
{
    if (auto rest = mSplitter.finish()) {
        mLog.log(LogFlag::Info, std::move(*rest), true);
        mLog.flush();
    }
}

void StderrCapture::end()
{
    logRest();
    platform::SystemLog(platform::kLogSubsystem, "default", platform::LogLevel::Default,
                        "Standard error redirect ended");
    mReadDescriptor.reset();
    mEnded = true;
}

void StderrCapture::copyToOriginal(const char* bytes, std::size_t count)
{
    if (mCopyDescriptor < 0) return;
    if (const std::error_code failed = platform::WriteAll(mCopyDescriptor, std::string_view(bytes, count))) {
        mCopyDescriptor = -1;  // gone (a closed pipe, a full disk): stop copying
    }
}

}  // namespace Utilities
