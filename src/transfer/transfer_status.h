// The progress record of one transfer window (or one queued command): the
// window's state, the file being transferred with its byte counters and
// times, and the counters of a batch of files. The transfer-status display
// forwards the engine's progress calls here and asks for the status line,
// the progress line, the completed fraction and whether to keep refreshing.
// Every finished file writes one summary line to the transcript.
//
// Times are ticks of 1/60 second; byte counts and ticks are signed 64-bit.
// Main thread only. After EndTransfer every asserting setter raises a logic
// error ("!mDone").
#pragma once

#include "core/domain_error.h"

#include <cstdint>
#include <functional>
#include <string>

class TransferStatus {
public:
    TransferStatus(uint32_t serial, short initialState);

    // ---- Setters (each asserts !mDone) ----
    void SetState(short state);
    void SetFilename(const char* name);
    void StartFileXfer(const char* name, int64_t startOffset, bool isUpload);
    void SetFormat(short code);
    void SetApproxSize(int64_t size);
    void IncrementTxferCount(int64_t count);
    void SetTxferBuffered(int64_t buffered);
    void IncrementTxferCountAndSetTxferBuffered(int64_t count, int64_t buffered);
    void EndFileXfer(DomainError result);

    // ---- Batches ----
    void PrepareBatch();
    void SetBatchBase(int64_t itemsPrepared);
    void SetBatchTotals(int64_t items, int64_t bytes);
    void StartBatch();
    void EndBatchPreparation();
    void EndTransfer(DomainError result);

    // ---- Queries ----
    bool IsBusy() const;
    int64_t GetApproxSize() const { return mApproxSize; }
    int64_t GetBytesDelivered() const { return mBytesTxfrd - mBytesBuffered; }
    bool CanShowProgress() const;
    double GetFractionComplete() const;
    int64_t GetFileRate() const;
    int64_t GetFileTimeRemaining() const;
    int64_t GetBatchRate() const;
    int64_t GetBatchTimeRemaining() const;
    bool IsStalled() const;
    bool CanEstimateTimeRemaining() const;
    const std::string& GetDisplayName() const;
    std::string GetStatusString() const;
    bool CanDeferStatusUpdate() const;
    std::string GetProgressString() const;

    short GetState() const { return static_cast<short>(mState); }
    short GetFormat() const { return static_cast<short>(mFormat); }
    bool IsDone() const { return mDone; }
    bool IsCompleted() const { return mCompleted; }
    DomainError GetResult() const { return mResult; }
    uint32_t GetSerial() const { return mSerial; }

private:
    void CheckNotDone(const char* function) const;
    int64_t NewBytes() const { return GetBytesDelivered() - mStartOffset; }
    int64_t BatchDoneUnits() const;
    int64_t BatchTotalUnits() const;
    std::string StatusVerb(bool& deferrable) const;

    int32_t mState;
    std::string mFilename;
    std::string mLastFilename;
    int32_t mFormat = 0;
    int64_t mStartOffset = 0;
    int64_t mBytesTxfrd = 0;
    int64_t mBytesBuffered = 0;
    int64_t mStartTick = 0;
    int64_t mEndTick = 0;
    int64_t mApproxSize = 0;
    bool mTransferring = false;
    int64_t mLastActivityTick = 2147483647;
    bool mCompleted = false;
    bool mDone = false;
    DomainError mResult;
    bool mIsUpload = false;
    uint32_t mSerial;
    bool mPreparing = false;
    bool mBatchRunning = false;
    int64_t mItemsPrepared = 0;
    int64_t mBatchItemCount = 0;
    int64_t mBatchItemsDone = 0;
    int64_t mBatchByteTotal = 0;
    int64_t mBatchBytesDone = 0;
    int64_t mBatchStartTick = 0;
    int64_t mBatchTicks = 0;
};

// The localised status text of a window state; deferrable tells whether the
// display may hold a changed line back. An unknown state gives an empty text
// and a logged assertion; -1 (a window that never connected) reads as 0.
std::string GetStatusVerb(short state, bool completed, const std::string& name, const std::string& lastName,
                          int format, bool& deferrable, bool preparing, bool batchRunning, long index, long count,
                          long prepared);
// "1:15", "1:02:05".
std::string FormatDuration(long seconds);
// A byte count with its unit, or the number alone when the total beside it
// carries the same unit ("KilobyteIs1024Bytes" picks 1000 or 1024).
std::string FormatByteCount(int64_t value, int64_t total);

// The tick counter the records read (the system's 1/60-second ticks);
// tests install their own clock, and an empty function restores the system's.
int64_t TransferTickCount();
void SetTransferTickSourceForTesting(std::function<int64_t()> source);
