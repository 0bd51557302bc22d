#include "transport/line_stream.h"

#include <algorithm>
#include <cstring>

CLineStream::CLineStream(CStream* transport) : mBuffer(new char[kBufferSize]), mTransport(transport) {}

CLineStream::~CLineStream()
{
    if (mTransport) mTransport->Dispose();
}

DomainError CLineStream::Fill()
{
    if (mReadPosition == mDataEnd) Empty();
    // Moving the unread bytes down only once more than half is in use keeps
    // the copies few.
    if (mDataEnd >= kBufferSize / 2 + 1 && mReadPosition != 0) {
        std::memmove(mBuffer.get(), mBuffer.get() + mReadPosition, mDataEnd - mReadPosition);
        mDataEnd -= mReadPosition;
        mReadPosition = 0;
    }
    const size_t room = kBufferSize - mDataEnd;
    if (room == 0) return DomainError();
    int64_t count = static_cast<int64_t>(room);
    mLastResult = mTransport->Read(mBuffer.get() + mDataEnd, &count);
    if (!mLastResult) mDataEnd += static_cast<size_t>(std::clamp<int64_t>(count, 0, static_cast<int64_t>(room)));
    return mLastResult;
}

void CLineStream::SkipToLineEnd()
{
    char* const from = mBuffer.get() + mReadPosition;
    char* const end = mBuffer.get() + mDataEnd;
    char* const lineFeed = std::find(from, end, '\n');
    if (lineFeed == end) {
        mReadPosition = mDataEnd;
        return;
    }
    mReadPosition = static_cast<size_t>(lineFeed + 1 - mBuffer.get());
    mDiscarding = false;
}

DomainError CLineStream::Getline(char* destination, size_t size)
{
    if (mDiscarding) SkipToLineEnd();
    while (mReadPosition == mDataEnd) {
        if (const DomainError failed = Fill()) return failed;
        if (mReadPosition == mDataEnd) return kLineNotComplete;
        if (mDiscarding) SkipToLineEnd();  // what came may all belong to a cut line
    }
    size_t previous = 0;
    for (;;) {
        const size_t unread = mDataEnd - mReadPosition;
        if (unread == 0 || unread == previous) return kLineNotComplete;
        previous = unread;
        const char* const line = mBuffer.get() + mReadPosition;
        // A line ends at its first LF, the CR before it (if any) with it; a
        // CR elsewhere is part of the line.
        size_t length = 0;
        size_t ending = 0;
        if (const void* lineFeed = std::memchr(line, '\n', unread)) {
            length = static_cast<size_t>(static_cast<const char*>(lineFeed) - line);
            ending = 1;
            if (length > 0 && line[length - 1] == '\r') {
                --length;
                ending = 2;
            }
        }
        if (ending == 0 && unread == kBufferSize) {
            // A line longer than the buffer: what fits goes out cut, the rest
            // is dropped as it arrives, and the reader never waits on it.
            // A CR at the very end may be the first half of the line's end.
            const size_t held = line[unread - 1] == '\r' ? unread - 1 : unread;
            const size_t taken = size == 0 ? 0 : std::min(size - 1, held);
            if (size != 0) {
                std::memcpy(destination, line, taken);
                destination[taken] = '\0';
            }
            Empty();
            mDiscarding = true;
            mTransport->WakeOwner();
            return kLineTooLong;
        }
        if (ending == 0) {
            if (const DomainError failed = Fill()) return failed;
            continue;
        }
        mReadPosition += length + ending;
        DomainError result;
        if (length < size) {
            std::memcpy(destination, line, length);
            destination[length] = '\0';
        } else {
            if (size != 0) {
                std::memcpy(destination, line, size - 1);
                destination[size - 1] = '\0';
            }
            result = kLineTooLong;
        }
        if (mReadPosition != mDataEnd) mTransport->WakeOwner();
        return result;
    }
}

DomainError CLineStream::Putline(const char* line)
{
    std::string bytes(line);
    bytes += "\r\n";
    mLastResult = mTransport->Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    return mLastResult;
}

DomainError CLineStream::Connect(const char* hostname, uint16_t port, uint16_t sourcePort, bool active,
                                 long bufferSize, bool useTLS, bool validateCertificates,
                                 const char* hostnameToValidate, bool readOnly, bool writeOnly)
{
    Empty();
    mDiscarding = false;
    return mTransport->Connect(hostname, port, sourcePort, active, bufferSize, useTLS, validateCertificates,
                               hostnameToValidate, readOnly, writeOnly);
}

DomainError CLineStream::Interrupt()
{
    Empty();
    mDiscarding = false;
    return mTransport->Interrupt();
}

DomainError CLineStream::Release()
{
    Empty();
    mDiscarding = false;
    return mTransport->Release();
}
