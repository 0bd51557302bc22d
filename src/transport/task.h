// CTask: a child process whose standard input and output are one UNIX-domain
// socket pair and whose standard error is another, both watched on the main
// run loop. Callbacks are plain function pointers sharing one context.
//
// Use: SetPath, SetArguments (SetEnvironment for variables meant for the
// child alone), the callbacks, Launch; then Write from the can-write callback
// and read what the output callback hands over; Terminate (or the
// destructor) closes both pairs, which the child sees as the end of its
// input; Kill also signals it. The exited child is reaped by its own exit
// watch (child_exit.h), never by a wait for any child.
#pragma once

#include "core/domain_error.h"
#include "platform/run_loop.h"

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

class CTask {
public:
    using OutputCallback = void (*)(CTask* task, const uint8_t* bytes, int32_t count, void* context);
    using CanWriteCallback = void (*)(CTask* task, void* context);
    using StreamErrorCallback = void (*)(CTask* task, DomainError error, void* context);
    using EndCallback = void (*)(CTask* task, void* context);

    // Both read buffers and the send and receive buffers of the standard
    // input and output pair: a whole pipeline window of the SFTP engine.
    static constexpr int32_t kBufferSize = 131072;

    CTask();
    ~CTask();
    CTask(const CTask&) = delete;
    CTask& operator=(const CTask&) = delete;

    void SetPath(const char* path);
    // A null-terminated vector, copied.
    void SetArguments(const char* const* arguments);
    // The child's own environment (a null-terminated vector of "NAME=value",
    // copied); when empty the child inherits the application's. The
    // application's environment is never changed for a child.
    void SetEnvironment(const char* const* environment);

    void SetCallbackContext(void* context) { mContext = context; }
    void SetOutputCallback(OutputCallback callback) { mOutputCallback = callback; }
    void SetErrorOutputCallback(OutputCallback callback) { mErrorOutputCallback = callback; }
    void SetCanWriteCallback(CanWriteCallback callback) { mCanWriteCallback = callback; }
    void SetStreamErrorCallback(StreamErrorCallback callback) { mStreamErrorCallback = callback; }
    void SetEndCallback(EndCallback callback) { mEndCallback = callback; }

    // Starts the child: {1, ENOENT} without a path, {1, errno} when a socket
    // pair or the spawn fails, {2, -4960} when the run loop cannot watch it.
    DomainError Launch();

    // One non-blocking write to the child's standard input. {1, EBADF} when
    // not running, {1, EAGAIN} until the can-write callback has run since
    // the last write. On success length is the count written. After a write
    // that took every byte the can-write callback comes from the run loop's
    // posted work; after a short one, once the socket has room again.
    DomainError Write(const void* bytes, int32_t* length);
    // Writes everything, blocking while the socket is full: only for whole
    // messages to a child that is known to be reading. Same refusals as Write.
    DomainError WriteAll(const void* bytes, int32_t length);

    void CloseStreams();
    void Terminate();
    // Terminate, and the child is asked to end (SIGTERM) as well: for a
    // child that may not be reading its input, such as ssh still waiting
    // for a server's greeting.
    void Kill();

    bool IsRunning() const { return mRunning; }
    bool CanWrite() const { return mCanWrite; }
    pid_t GetPID() const { return mPID; }

private:
    void HandleStdioEvents(uint32_t events);
    void HandleErrorEvents(uint32_t events);
    void ArmWritable(bool armed);
    void OfferWrite();
    void TakeWriteOffer();

    bool mRunning = false;
    pid_t mPID = -1;
    int mStdioSocket = -1;
    int mErrorSocket = -1;
    bool mCanWrite = false;
    bool mOutputEnded = false;
    uint32_t mStdioEvents = 0;
    std::string mPath;
    std::vector<std::string> mArguments;
    std::vector<std::string> mEnvironment;
    std::vector<uint8_t> mOutputBuffer;
    std::vector<uint8_t> mErrorOutputBuffer;
    void* mContext = nullptr;
    platform::RunLoop::WatchId mStdioWatch = 0;
    platform::RunLoop::WatchId mErrorWatch = 0;
    // Bumped by CloseStreams, so that an event handler notices that a
    // callback closed the streams under it.
    uint64_t mGeneration = 0;
    // The task the pending write offer is for; emptied when the streams
    // close, so a late offer finds no task.
    std::shared_ptr<CTask*> mWriteOffer;

    OutputCallback mOutputCallback = nullptr;
    OutputCallback mErrorOutputCallback;
    CanWriteCallback mCanWriteCallback = nullptr;
    StreamErrorCallback mStreamErrorCallback = nullptr;
    EndCallback mEndCallback = nullptr;
};
