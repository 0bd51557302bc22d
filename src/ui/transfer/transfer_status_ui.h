// The transfer-status display of one transfer window: the engine's progress
// calls go to the window's current TransferStatus record, and the display
// decides when the two status lines and the progress bar (0 to 1000) are
// redrawn. The lines are rewritten at most once per 45 ticks unless a
// complete new first line arrives; byte counts only arm a zero-delay timer;
// while a remaining time shows, a 0.125-second timer keeps it moving.
//
// Every record is registered under a serial of a process-wide counter that
// never hands out a serial twice: the window's own record, the record made
// for a command queued on a busy window (PreallocateQueuedOperation), which
// the display takes over when the command starts (BeginQueuedOperation),
// and the fresh copy the display goes on with after EndTransfer. A serial
// the display moves away from is erased from the registry.
//
// Main thread only. Ticks are TransferTickCount()'s (1/60 second), which
// tests replace. No operation lets an exception out to the engine, except
// the serial checks named below.
#pragma once

#include "core/domain_error.h"
#include "ui/transfer/tx_status_timer_controller.h"

#include <QPointer>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class QLabel;
class QProgressBar;
class TransferStatus;

namespace ui {

class TransferStatusUI {
public:
    using TransferStatusOptionalPtr = std::shared_ptr<TransferStatus>;
    // Ticks between two rewrites of an unchanged or incomplete first line.
    static constexpr int64_t kRewriteTicks = 45;

    // A new record for the window in state 0, then the given state; the
    // views belong to the window and may go before the display.
    TransferStatusUI(short state, QLabel* statusLine, QLabel* progressLine, QProgressBar* progressBar,
                     uint32_t windowID);
    ~TransferStatusUI();
    TransferStatusUI(const TransferStatusUI&) = delete;
    TransferStatusUI& operator=(const TransferStatusUI&) = delete;

    // ---- Registry ----
    static bool IsValidTransferSerial(int serial);
    // Raises an assertion when the serial holds a record already.
    static void SaveTransfer(int serial, TransferStatusOptionalPtr status);
    // Raises an assertion when the serial is not registered.
    static void RemoveTransfer(int serial);
    // The record under a serial; empty when there is none.
    static TransferStatusOptionalPtr TransferAt(int serial);
    // A record in state 9 for a command queued on the window; its serial.
    static int PreallocateQueuedOperation(uint32_t windowID);

    // ---- Switching records ----
    // The queued command of `serial` starts: its record takes over the
    // current one's fields and becomes the window's. Raises an assertion for
    // an unknown serial; later failures are logged.
    void BeginQueuedOperation(int serial);
    // Ends the current record with the result and goes on with a copy of it
    // under a new serial.
    void EndTransfer(DomainError result);
    // Ends the current record and goes on with a fresh one in the same state.
    void Reset();

    // ---- Forwarded to the record ----
    bool SetState(short state);
    void SetFilename(const std::string& name);
    void StartFileXfer(const std::string& name, int64_t size, bool upload);
    void SetFormat(short code);
    void SetApproxSize(int64_t size);
    void IncrementTxferCount(int64_t bytes);
    void SetTxferBuffered(int64_t bytes);
    void IncrementTxferCountAndSetTxferBuffered(int64_t bytes, int64_t buffered);
    void EndFileXfer(DomainError result);
    void BeginBatch();
    void MarkBatchStarted();
    void EndBatch();
    void SetBatchTotals(int64_t items, int64_t bytes);
    void SetBatchProgress(int64_t items);
    int64_t GetApproxSize() const;
    int64_t UnbufferedBytes() const;

    // Redraws what is due; true while a remaining time shows, so that the
    // display needs refreshing again by itself.
    bool Update();

    int Serial() const { return mSerial; }
    const TransferStatus& Status() const { return *mStatus; }
    TxStatusTimerController& Timer() { return *mTimer; }
    // How often the lines and the bar were written, and the time spent
    // redrawing, for measurements.
    uint64_t Rewrites() const { return mRewrites; }
    uint64_t BarUpdates() const { return mBarUpdates; }
    std::chrono::nanoseconds UpdateTime() const { return mUpdateTime; }

private:
    template <class Operation>
    void Forward(Operation operation);
    void Kick();
    void UpdateStatus();
    void UpdateBar(const TransferStatus& status);
    static std::map<int, TransferStatusOptionalPtr>& TransferSerials();
    static int NextSerial();

    TransferStatusOptionalPtr mStatus;
    int mSerial;
    QPointer<QLabel> mStatusLine;
    QPointer<QLabel> mProgressLine;
    QPointer<QProgressBar> mProgressBar;
    int64_t mLastRewriteTick = 0;
    std::string mLastFirstLine;
    std::unique_ptr<TxStatusTimerController> mTimer;
    bool mPeriodic = false;
    uint64_t mRewrites = 0;
    uint64_t mBarUpdates = 0;
    std::chrono::nanoseconds mUpdateTime{0};
};

}  // namespace ui
