/*
 * Shows the progress of a window's transfer in two text lines and a bar, drawn from a
 * TransferStatus record. Most setters pass their value to the record through Forward and then call
 * Update, while byte counts go through Kick and a timer so that a fast transfer doesn't redraw for
 * each chunk. Records are also kept in a static map by serial number, where other code can look
 * them up. When a transfer ends, the display moves to another record with another serial.
 */
#include "ui/transfer/transfer_status_ui.h"

#include "core/assertion.h"
#include "core/exception_logging.h"
#include "transfer/transfer_status.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>

namespace ui {

namespace {

constexpr int kBarMaximum = 1000;
constexpr short kPreparingState = 9;

}  // namespace

std::map<int, TransferStatusUI::TransferStatusOptionalPtr>& TransferStatusUI::TransferSerials()
{
    // Allocated and never destroyed, so the map can still be used while static objects are torn
    // down at exit.
    static auto* serials = new std::map<int, TransferStatusOptionalPtr>;
    return *serials;
}

int TransferStatusUI::NextSerial()
{
    // Displays and queued operations draw from this one counter, which keeps their serials apart.
    static int counter = 1;
    return counter++;
}

bool TransferStatusUI::IsValidTransferSerial(int serial) { return TransferSerials().count(serial) != 0; }

void TransferStatusUI::SaveTransfer(int serial, TransferStatusOptionalPtr status)
{
    // The validity test must come first: operator[] would add an empty entry for an unknown
    // serial. A serial that is present with a null record may be filled.
    if (IsValidTransferSerial(serial) && TransferSerials()[serial])
        AssertionFailed("not TransferStatusUI::IsValidTransferSerial(inSerial) or not "
                        "TransferStatusUI::TransferSerials()[inSerial]",
                        __PRETTY_FUNCTION__, __FILE__, __LINE__);
    TransferSerials()[serial] = std::move(status);
}

void TransferStatusUI::RemoveTransfer(int serial)
{
    if (!IsValidTransferSerial(serial))
        AssertionFailed("TransferStatusUI::IsValidTransferSerial(inSerial)", __PRETTY_FUNCTION__, __FILE__, __LINE__);
    // Nothing reads a serial again once the display has left it; erasing it
    // keeps a long run from holding one record per finished transfer.
    TransferSerials().erase(serial);
}

TransferStatusUI::TransferStatusOptionalPtr TransferStatusUI::TransferAt(int serial)
{
    // Uses find so that asking for an unknown serial adds no entry. Null means either an unknown
    // serial or an empty record.
    const auto found = TransferSerials().find(serial);
    return found == TransferSerials().end() ? nullptr : found->second;
}

// Reserves a serial and a record for an operation that has no display yet. BeginQueuedOperation
// later moves a display onto them.
int TransferStatusUI::PreallocateQueuedOperation(uint32_t windowID)
{
    const int serial = NextSerial();
    if (IsValidTransferSerial(serial))
        AssertionFailed("not TransferStatusUI::IsValidTransferSerial(serial)", __PRETTY_FUNCTION__, __FILE__,
                        __LINE__);
    SaveTransfer(serial, std::make_shared<TransferStatus>(windowID, kPreparingState));
    return serial;
}

TransferStatusUI::TransferStatusUI(short state, QLabel* statusLine, QLabel* progressLine, QProgressBar* progressBar,
                                   uint32_t windowID)
    : mStatus(std::make_shared<TransferStatus>(windowID, 0)),
      mSerial(NextSerial()),
      mStatusLine(statusLine),
      mProgressLine(progressLine),
      mProgressBar(progressBar)
{
    SaveTransfer(mSerial, mStatus);
    Update();
    try {
        mStatus->SetState(state);
    } catch (...) {
        LogCurrentException();
    }
    // Made last, so the Update above runs without a timer; Update and Kick test mTimer for that
    // reason.
    mTimer = std::make_unique<TxStatusTimerController>([this] { UpdateStatus(); });
}

// The timer's callback holds `this` and must not fire once the display is gone.
TransferStatusUI::~TransferStatusUI() { mTimer->Invalidate(); }

// The display's state is copied into the queued record itself, so whoever already holds that
// record sees the live transfer. A display on serial 5 that begins queued serial 7 ends and
// removes 5, then goes on with 7.
void TransferStatusUI::BeginQueuedOperation(int serial)
{
    if (!IsValidTransferSerial(serial))
        AssertionFailed("TransferStatusUI::IsValidTransferSerial(inSerial)", __PRETTY_FUNCTION__, __FILE__, __LINE__);
    try {
        const TransferStatusOptionalPtr record = TransferSerials()[serial];
        if (!record) AssertionFailed("record", __PRETTY_FUNCTION__, __FILE__, __LINE__);
        *record = *mStatus;
        // Ended only after the copy, or the queued record would take over the ended state.
        mStatus->EndTransfer(DomainError());
        RemoveTransfer(mSerial);
        mStatus = record;
        mSerial = serial;
    } catch (...) {
        LogCurrentException();
    }
}

void TransferStatusUI::EndTransfer(DomainError result)
{
    try {
        // Copied before the end is recorded: holders of the old record see the result, while the
        // display goes on under a new serial with the state from before it.
        auto copy = std::make_shared<TransferStatus>(*mStatus);
        mStatus->EndTransfer(result);
        RemoveTransfer(mSerial);
        mStatus = copy;
        mSerial = NextSerial();
        SaveTransfer(mSerial, copy);
        // Has to follow the switch of mStatus, as it acts on the new record and redraws from it.
        EndBatch();
    } catch (...) {
        LogCurrentException();
    }
}

void TransferStatusUI::Reset()
{
    try {
        // Only these two values carry over, unlike in EndTransfer, which copies the whole record.
        auto fresh = std::make_shared<TransferStatus>(mStatus->GetSerial(), mStatus->GetState());
        // A record that is already done keeps the result it ended with.
        if (!mStatus->IsDone()) mStatus->EndTransfer(DomainError());
        RemoveTransfer(mSerial);
        mStatus = fresh;
        mSerial = NextSerial();
        SaveTransfer(mSerial, fresh);
        Update();
    } catch (...) {
        LogCurrentException();
    }
}

// Failures in the record are logged and go no further, so a setter still reaches its redraw and
// its caller sees no exception.
template <class Operation>
void TransferStatusUI::Forward(Operation operation)
{
    try {
        operation(*mStatus);
    } catch (...) {
        LogCurrentException();
    }
}

// The answer is Update's, whether the remaining time can be estimated, and not whether the state
// was accepted.
bool TransferStatusUI::SetState(short state)
{
    Forward([&](TransferStatus& status) { status.SetState(state); });
    return Update();
}

void TransferStatusUI::SetFilename(const std::string& name)
{
    // A name that is shown already changes nothing on the screen.
    const bool changed = mStatus->GetDisplayName() != name;
    Forward([&](TransferStatus& status) { status.SetFilename(name.c_str()); });
    if (changed) Update();
}

void TransferStatusUI::StartFileXfer(const std::string& name, int64_t size, bool upload)
{
    // Draws nothing itself; the new file appears with the next update.
    Forward([&](TransferStatus& status) { status.StartFileXfer(name.c_str(), size, upload); });
}

void TransferStatusUI::SetFormat(short code)
{
    Forward([&](TransferStatus& status) { status.SetFormat(code); });
    Update();
}

void TransferStatusUI::SetApproxSize(int64_t size)
{
    // Downloads report the size with every chunk: a size that is known
    // already leaves the drawing to the byte count's timer.
    const bool changed = mStatus->GetApproxSize() != size;
    Forward([&](TransferStatus& status) { status.SetApproxSize(size); });
    if (changed) Update();
}

void TransferStatusUI::IncrementTxferCount(int64_t bytes)
{
    Forward([&](TransferStatus& status) { status.IncrementTxferCount(bytes); });
    Kick();
}

void TransferStatusUI::SetTxferBuffered(int64_t bytes)
{
    // Read before the change, since a new buffered amount asks for a refresh only if it alters the
    // delivered count.
    const int64_t delivered = mStatus->GetBytesDelivered();
    Forward([&](TransferStatus& status) { status.SetTxferBuffered(bytes); });
    if (mStatus->GetBytesDelivered() != delivered) Kick();
}

void TransferStatusUI::IncrementTxferCountAndSetTxferBuffered(int64_t bytes, int64_t buffered)
{
    Forward([&](TransferStatus& status) { status.IncrementTxferCountAndSetTxferBuffered(bytes, buffered); });
    Kick();
}

void TransferStatusUI::EndFileXfer(DomainError result)
{
    Forward([&](TransferStatus& status) { status.EndFileXfer(result); });
    Update();
}

void TransferStatusUI::BeginBatch()
{
    Forward([](TransferStatus& status) { status.PrepareBatch(); });
    Update();
}

void TransferStatusUI::MarkBatchStarted()
{
    Forward([](TransferStatus& status) { status.StartBatch(); });
    Update();
}

void TransferStatusUI::EndBatch()
{
    Forward([](TransferStatus& status) { status.EndBatchPreparation(); });
    Update();
}

void TransferStatusUI::SetBatchTotals(int64_t items, int64_t bytes)
{
    Forward([&](TransferStatus& status) { status.SetBatchTotals(items, bytes); });
    Update();
}

void TransferStatusUI::SetBatchProgress(int64_t items)
{
    Forward([&](TransferStatus& status) { status.SetBatchBase(items); });
    Update();
}

int64_t TransferStatusUI::GetApproxSize() const { return mStatus->GetApproxSize(); }

int64_t TransferStatusUI::UnbufferedBytes() const { return mStatus->GetBytesDelivered(); }

// Byte counts arm one zero-delay refresh and nothing more until it has run.
void TransferStatusUI::Kick()
{
    // mPeriodic is true both while a refresh is pending and while the timer runs periodically.
    // UpdateStatus sets it back to false when the remaining time can't be estimated, and the next
    // byte count then arms the timer again.
    if (mPeriodic || !mTimer) return;
    mTimer->UpdateStatusNow();
    mPeriodic = true;
}

// The timer's refresh; its answer replaces whatever timer Update armed.
void TransferStatusUI::UpdateStatus()
{
    const bool periodic = Update();
    if (periodic) {
        mTimer->UpdateStatusPeriodically();
    } else {
        mTimer->UpdateStatusNever();
    }
    mPeriodic = periodic;
}

void TransferStatusUI::UpdateBar(const TransferStatus& status)
{
    if (!mProgressBar) return;
    if (status.CanShowProgress()) {
        mProgressBar->setRange(0, kBarMaximum);
        const double maximum = mProgressBar->maximum();
        // A fraction of 0.4567 gives 456 of 1000, and one of 1.2 is held at 1000. The comparison
        // below precedes setValue so that only real moves are counted.
        const int value = int(std::clamp(status.GetFractionComplete() * maximum, 0.0, maximum));
        if (value != mProgressBar->value()) ++mBarUpdates;
        mProgressBar->setValue(value);
        mProgressBar->setVisible(true);
    } else {
        // Every supported system shows no bar without a fraction, busy or not.
        mProgressBar->setVisible(false);
    }
}

// The bar is drawn on each call, but the text lines are rewritten at a limited rate. A call that
// comes too early leaves the text alone and arms the timer for the rest of the interval.
bool TransferStatusUI::Update()
{
    const auto started = std::chrono::steady_clock::now();
    bool answer = false;
    try {
        const TransferStatus& status = *mStatus;
        answer = status.CanEstimateTimeRemaining();
        const std::string first = status.GetStatusString();
        const std::string second = status.GetProgressString();
        UpdateBar(status);
        const int64_t now = TransferTickCount();
        const int64_t elapsed = now - mLastRewriteTick;
        bool rewrite;
        if (mRewrites == 0) {
            rewrite = true;  // nothing has been written yet, whatever the clock says
        } else if (first == mLastFirstLine) {
            // With the first line unchanged, at most the second line is new, and that can wait for
            // the interval to pass.
            rewrite = elapsed >= kRewriteTicks;
        } else {
            // A new first line is written at once, unless the record allows a delay and the
            // interval is still running.
            rewrite = !(status.CanDeferStatusUpdate() && elapsed < kRewriteTicks);
        }
        if (!rewrite) {
            // The ticks left are divided by 60, so 30 remaining ticks give the timer 0.5.
            if (mTimer) mTimer->UpdateStatusIn(double(kRewriteTicks - elapsed) / 60.0);
        } else {
            // Moves only when text is written; otherwise frequent calls would keep pushing the
            // next rewrite away.
            mLastRewriteTick = now;
            mLastFirstLine = first;
            ++mRewrites;
            if (mStatusLine) mStatusLine->setText(QString::fromStdString(first));
            if (mProgressLine) mProgressLine->setText(QString::fromStdString(second));
        }
    } catch (...) {
        LogCurrentException();
    }
    // Outside the try block, so the time of a failed update counts too. The answer is then
    // whatever was found before the failure, or false.
    mUpdateTime += std::chrono::steady_clock::now() - started;
    return answer;
}

}  // namespace ui
