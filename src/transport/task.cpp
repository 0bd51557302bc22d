#include "transport/task.h"

#include "core/exception_logging.h"
#include "platform/child_spawn.h"
#include "transport/child_exit.h"
#include "transport/socket_functions.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <csignal>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr DomainError kStreamSetupFailed{kErrorDomainMacOS, -4960};

void WriteToStandardError(CTask*, const uint8_t* bytes, int32_t count, void*)
{
    while (count > 0) {
        const ssize_t written = write(STDERR_FILENO, bytes, static_cast<size_t>(count));
        if (written <= 0)
            return;
        bytes += written;
        count -= static_cast<int32_t>(written);
    }
}

std::vector<std::string> CopyVector(const char* const* strings)
{
    std::vector<std::string> copy;
    for (; strings && *strings; ++strings)
        copy.emplace_back(*strings);
    return copy;
}

std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (auto& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Both ends close on exec; the child's copies on 0, 1 and 2 are made by
// dup2, which clears the flag.
bool MakePair(int ends[2])
{
    return socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0;
}

void SetNonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

CTask::CTask()
    : mOutputBuffer(kBufferSize), mErrorOutputBuffer(kBufferSize), mErrorOutputCallback(WriteToStandardError)
{
}

CTask::~CTask()
{
    if (mRunning)
        Terminate();
    else
        CloseStreams();
}

void CTask::SetPath(const char* path)
{
    mPath = path ? path : "";
}

void CTask::SetArguments(const char* const* arguments)
{
    mArguments = CopyVector(arguments);
}

void CTask::SetEnvironment(const char* const* environment)
{
    mEnvironment = CopyVector(environment);
}

DomainError CTask::Launch()
{
    if (mRunning)
        Terminate();
    if (mPath.empty())
        return DomainError::FromErrno(ENOENT);

    int stdio[2];
    int error[2];
    if (!MakePair(stdio))
        return DomainError::FromErrno(errno);
    if (!MakePair(error)) {
        const int failure = errno;
        close(stdio[0]);
        close(stdio[1]);
        return DomainError::FromErrno(failure);
    }
    transport::SetSocketBufferSizes(stdio[0], 4 * kBufferSize);
    transport::SetSocketBufferSizes(stdio[1], 4 * kBufferSize);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stdio[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, stdio[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, error[1], STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    auto argv = Pointers(mArguments);
    auto envp = Pointers(mEnvironment);
    pid_t pid = -1;
    const int spawnError = platform::SpawnChild(pid, mPath.c_str(), &actions, argv.data(),
                                                mEnvironment.empty() ? environ : envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(stdio[1]);
    close(error[1]);
    if (spawnError != 0) {
        close(stdio[0]);
        close(error[0]);
        return DomainError::FromErrno(spawnError);
    }
    transport::WatchChildExit(pid);

    mPID = pid;
    mStdioSocket = stdio[0];
    mErrorSocket = error[0];
    SetNonBlocking(mStdioSocket);
    SetNonBlocking(mErrorSocket);
    mOutputEnded = false;
    mCanWrite = false;
    try {
        auto& loop = platform::RunLoop::Main();
        mStdioEvents = platform::RunLoop::Readable | platform::RunLoop::Writable;
        mStdioWatch = loop.addWatch(mStdioSocket, mStdioEvents, [this](uint32_t events) { HandleStdioEvents(events); });
        mErrorWatch = loop.addWatch(mErrorSocket, platform::RunLoop::Readable,
                                    [this](uint32_t events) { HandleErrorEvents(events); });
    } catch (...) {
        LogCurrentException();
        Terminate();
        return kStreamSetupFailed;
    }
    mRunning = true;
    return {};
}

DomainError CTask::Write(const void* bytes, int32_t* length)
{
    if (mStdioSocket < 0)
        return DomainError::FromErrno(EBADF);
    if (!mCanWrite)
        return DomainError::FromErrno(EAGAIN);
    const int32_t asked = std::max<int32_t>(*length, 0);
    const ssize_t written = send(mStdioSocket, bytes, static_cast<size_t>(asked), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (written < 0) {
        const int failure = errno;
        if (failure == EAGAIN) {
            mCanWrite = false;
            ArmWritable(true);
        }
        return DomainError::FromErrno(failure);
    }
    *length = static_cast<int32_t>(written);
    mCanWrite = false;
    // A socket that took everything most likely has room for more: offer
    // the next write from the loop's posted work, which costs no system
    // call; after a short write wait for the socket to drain.
    if (written < asked)
        ArmWritable(true);
    else
        OfferWrite();
    return {};
}

DomainError CTask::WriteAll(const void* bytes, int32_t length)
{
    if (mStdioSocket < 0)
        return DomainError::FromErrno(EBADF);
    if (!mCanWrite)
        return DomainError::FromErrno(EAGAIN);
    auto next = static_cast<const uint8_t*>(bytes);
    while (length > 0) {
        const ssize_t written = send(mStdioSocket, next, static_cast<size_t>(length), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN)
                return DomainError::FromErrno(errno);
            pollfd writable{mStdioSocket, POLLOUT, 0};
            poll(&writable, 1, -1);
            continue;
        }
        next += written;
        length -= static_cast<int32_t>(written);
    }
    return {};
}

void CTask::CloseStreams()
{
    ++mGeneration;
    auto& loop = platform::RunLoop::Main();
    if (mStdioWatch != 0)
        loop.removeWatch(mStdioWatch);
    if (mErrorWatch != 0)
        loop.removeWatch(mErrorWatch);
    mStdioWatch = mErrorWatch = 0;
    if (mStdioSocket >= 0)
        close(mStdioSocket);
    if (mErrorSocket >= 0)
        close(mErrorSocket);
    mStdioSocket = mErrorSocket = -1;
    mCanWrite = false;
    if (mWriteOffer) {
        *mWriteOffer = nullptr;
        mWriteOffer.reset();
    }
}

void CTask::Terminate()
{
    CloseStreams();
    mPID = -1;
    mRunning = false;
    mCanWrite = false;
}

void CTask::Kill()
{
    const pid_t pid = mPID;
    Terminate();
    if (pid > 0)
        transport::SignalChild(pid, SIGTERM);
}

void CTask::ArmWritable(bool armed)
{
    const uint32_t events = armed ? (mStdioEvents | platform::RunLoop::Writable)
                                  : (mStdioEvents & ~uint32_t(platform::RunLoop::Writable));
    if (events != mStdioEvents && mStdioWatch != 0) {
        mStdioEvents = events;
        platform::RunLoop::Main().setWatchEvents(mStdioWatch, events);
    }
}

void CTask::OfferWrite()
{
    if (!mWriteOffer)
        mWriteOffer = std::make_shared<CTask*>(this);
    platform::RunLoop::Main().post([offer = mWriteOffer] {
        if (*offer != nullptr)
            (*offer)->TakeWriteOffer();
    });
}

void CTask::TakeWriteOffer()
{
    if (mStdioSocket < 0 || mCanWrite)
        return;
    mCanWrite = true;
    if (mCanWriteCallback)
        mCanWriteCallback(this, mContext);
}

void CTask::HandleStdioEvents(uint32_t events)
{
    const uint64_t generation = mGeneration;
    if ((events & platform::RunLoop::Readable) && !mOutputEnded) {
        const ssize_t count = read(mStdioSocket, mOutputBuffer.data(), mOutputBuffer.size());
        if (count > 0) {
            if (mOutputCallback)
                mOutputCallback(this, mOutputBuffer.data(), static_cast<int32_t>(count), mContext);
        } else if (count == 0 || errno == ECONNRESET) {
            // A child that exits with input unread resets the pair: for us
            // that is the end of its output like any other.
            // The end arrives once: stop listening for reads, keep the write side.
            mOutputEnded = true;
            mStdioEvents &= ~uint32_t(platform::RunLoop::Readable);
            platform::RunLoop::Main().setWatchEvents(mStdioWatch, mStdioEvents);
            if (mEndCallback)
                mEndCallback(this, mContext);
        } else if (errno != EAGAIN && errno != EINTR) {
            const DomainError failure = DomainError::FromErrno(errno);
            if (mStreamErrorCallback)
                mStreamErrorCallback(this, failure, mContext);
            if (generation == mGeneration)
                Terminate();
            return;
        }
        if (generation != mGeneration)
            return;
    }
    if ((events & platform::RunLoop::Writable) && (mStdioEvents & platform::RunLoop::Writable)) {
        // Level-triggered: wait for the next write before listening again.
        ArmWritable(false);
        mCanWrite = true;
        if (mCanWriteCallback)
            mCanWriteCallback(this, mContext);
    }
}

void CTask::HandleErrorEvents(uint32_t)
{
    const ssize_t count = read(mErrorSocket, mErrorOutputBuffer.data(), mErrorOutputBuffer.size());
    if (count > 0) {
        if (mErrorOutputCallback)
            mErrorOutputCallback(this, mErrorOutputBuffer.data(), static_cast<int32_t>(count), mContext);
    } else if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
        platform::RunLoop::Main().removeWatch(mErrorWatch);
        mErrorWatch = 0;
    }
}
