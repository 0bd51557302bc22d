// The copy of redirected standard error into the system log: the reader
// that takes the bytes from the pipe, passes them on to the original
// standard-error target and logs them line by line.
#pragma once

#include "core/log_object.h"
#include "platform/file_descriptor.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Utilities {

// Cuts a byte stream into lines. A line ends with its line feed, which it
// keeps; the bytes are decoded as UTF-8 with U+FFFD for what does not decode.
class StderrLineSplitter {
public:
    // The lines that the bytes complete, in order.
    std::vector<std::string> append(std::string_view bytes);
    // At the end of the stream: the unfinished last line, if any.
    std::optional<std::string> finish();

private:
    std::string mPending;
};

class StderrCapture {
public:
    // Takes ownership of readDescriptor (the pipe's read end, made
    // non-blocking here); copyDescriptor (the original standard error, -1
    // for none) is written to, not owned.
    StderrCapture(int readDescriptor, int copyDescriptor, Log& log);
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Reads until the end of the stream or a read error: each chunk is
    // copied to the original target, each line logged to the log (info),
    // and the log flushed after every read; at the end the unfinished line
    // is logged too, and "Standard error redirect ended" goes to the system
    // log. Blocks; runs on the reader's own queue.
    void run();

    // Takes and logs at once everything written so far, the unfinished line
    // included. The stream of descriptor 2 never ends while the program
    // runs, so the program's exit calls this lest its last words be lost.
    // Any thread.
    void drain();

private:
    enum class Reading { Drained, Ended };
    Reading takeAvailable();
    void logRest();
    void end();
    void copyToOriginal(const char* bytes, std::size_t count);

    platform::FileDescriptor mReadDescriptor;
    int mCopyDescriptor;
    Log& mLog;
    std::mutex mMutex;  // one reader of the pipe at a time: the queue or drain
    StderrLineSplitter mSplitter;
    bool mEnded = false;
};

}  // namespace Utilities
