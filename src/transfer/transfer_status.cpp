/*
 * Turns the raw counters, ticks and flags of one transfer into status texts, rates, time estimates
 * and a completed fraction, working these out anew on each query. A file runs from StartFileXfer
 * through the count setters to EndFileXfer, which folds its bytes and ticks into the batch
 * counters when a batch is running. A batch starts with PrepareBatch, which clears those counters,
 * and then StartBatch; EndTransfer closes the record for good. Status lines map the state number
 * through a table to a verb and then to a localized sentence. The records share one tick source,
 * which tests can replace.
 */
#include "transfer/transfer_status.h"

#include "core/assertion.h"
#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/transcript.h"
#include "platform/ticks.h"
#include "prefs/preferences_table.h"
#include "system/date_text.h"
#include "system/number_text.h"
#include "transfer/format_codes.h"
#include "transfer/transfer_states.h"

#include <boost/format.hpp>

#include <algorithm>
#include <limits>

namespace {

// Holds the replaceable clock in a function-local static, so it exists on first use whatever the
// order of static initialization. It starts empty, which TransferTickCount reads as "use the
// platform clock".
std::function<int64_t()>& TickSource()
{
    static std::function<int64_t()> source;
    return source;
}

// Every item of a batch weighs this many byte units beside its bytes, so
// that folders and small files move the fraction forward.
constexpr int64_t kItemUnits = 32768;

// Less than one second has passed: no rate yet.
bool UnderOneSecond(int64_t ticks)
{
    // The range covers both signs because integer division truncates toward zero: any value from
    // -59 to 59 gives ticks / 60 == 0. Callers that divide by elapsed / 60 must test this first or
    // they divide by zero.
    return ticks > -60 && ticks < 60;
}

// Returns the text without passing it through boost::format, so a percent sign in a text that
// takes no arguments needs no escaping.
std::string Format(const char* key, const char* comment)
{
    return LocalizedString(key, comment);
}

template <class... Args>
std::string Format(const char* key, const char* comment, const Args&... args)
{
    // The looked-up text is itself the format string, so a translation must use as many arguments
    // as are passed here; boost::format throws on a mismatch by default. Numbered placeholders let
    // a translation change the order. The fold feeds the arguments from left to right.
    boost::format format(LocalizedString(key, comment));
    (format % ... % args);
    return format.str();
}

}  // namespace

int64_t TransferTickCount()
{
    if (const auto& source = TickSource()) return source();
    return platform::TickCount();
}

// Takes effect at once for existing records too. Start ticks already stored came from the previous
// clock, so install a source before starting a file or batch, or the elapsed times mix two clocks.
void SetTransferTickSourceForTesting(std::function<int64_t()> source)
{
    TickSource() = std::move(source);
}

TransferStatus::TransferStatus(uint32_t serial, short initialState) : mState(initialState), mSerial(serial) {}

// Takes the caller's name because the file and line reported here are those of this helper and
// would not tell which setter was called too late. The batch methods do not go through this check.
void TransferStatus::CheckNotDone(const char* function) const
{
    if (mDone) AssertionFailed("!mDone", function, __FILE__, __LINE__);
}

void TransferStatus::SetState(short state)
{
    CheckNotDone(__PRETTY_FUNCTION__);
    // Leaving idle drops the "transfer complete" text, except for the TICKLING state, so that text
    // is still there when the window returns to idle afterwards.
    if (mState == TransferState::IDLE && state != TransferState::TICKLING) mCompleted = false;
    mState = state;
    // Outside a file transfer a name belongs to one state only. An operation that shows a name,
    // such as a deletion, must therefore call SetState first and SetFilename second. During a
    // transfer the name survives state changes.
    if (!mTransferring) mFilename.clear();
}

void TransferStatus::SetFilename(const char* name)
{
    CheckNotDone(__PRETTY_FUNCTION__);
    // Constructing a std::string from a null pointer is undefined, so null is stored as an empty
    // name.
    mFilename = name ? name : "";
}

// Resets the format and the size, so SetFormat and SetApproxSize have to follow this call, not
// precede it. Batch counters are left alone.
void TransferStatus::StartFileXfer(const char* name, int64_t startOffset, bool isUpload)
{
    CheckNotDone(__PRETTY_FUNCTION__);
    mFormat = 0;
    mApproxSize = 0;
    mCompleted = false;
    mFilename = name ? name : "";
    // Counting starts at the resume offset, so the fraction includes bytes from an earlier attempt
    // while NewBytes leaves them out of the rate. With an offset of 4000 and a size of 10000, the
    // transfer begins with 4000 delivered, 0 new bytes and 6000 to go.
    mStartOffset = mBytesTxfrd = startOffset;
    mBytesBuffered = 0;
    mStartTick = TransferTickCount();
    mTransferring = true;
    // Restarts the stall clock with the file; otherwise the idle time since the previous file
    // would count toward the timeout.
    mLastActivityTick = mStartTick;
    mIsUpload = isUpload;
}

void TransferStatus::SetFormat(short code)
{
    CheckNotDone(__PRETTY_FUNCTION__);
    mFormat = code;
}

void TransferStatus::SetApproxSize(int64_t size)
{
    CheckNotDone(__PRETTY_FUNCTION__);
    mApproxSize = size;
}

// Refreshes the activity tick even for a count of 0, so a call alone is enough to hold off the
// stalled state.
void TransferStatus::IncrementTxferCount(int64_t count)
{
    CheckNotDone(__PRETTY_FUNCTION__);
    mLastActivityTick = TransferTickCount();
    mBytesTxfrd += count;
}

void TransferStatus::SetTxferBuffered(int64_t buffered)
{
    CheckNotDone(__PRETTY_FUNCTION__);
    // An unchanged buffer level is not activity. Repeated reports of the same value must not
    // refresh the tick, or a blocked transfer would never be shown as stalled.
    if (buffered == mBytesBuffered) return;
    mLastActivityTick = TransferTickCount();
    mBytesBuffered = buffered;
    // The value is already stored when the check runs, and a failure is only logged, so the
    // transfer goes on. More buffered than transferred bytes would make GetBytesDelivered
    // negative.
    try {
        if (mBytesBuffered > mBytesTxfrd)
            AssertionFailed("mBytesBuffered <= mBytesTxfrd", __PRETTY_FUNCTION__, __FILE__, __LINE__);
    } catch (...) {
        LogCurrentException();
    }
}

// Moves both counters in one call, so no reader sees the new count with the old buffer level.
// Unlike SetTxferBuffered, it counts as activity even when nothing changed, and it does not
// compare the two values.
void TransferStatus::IncrementTxferCountAndSetTxferBuffered(int64_t count, int64_t buffered)
{
    CheckNotDone(__PRETTY_FUNCTION__);
    mLastActivityTick = TransferTickCount();
    mBytesTxfrd += count;
    mBytesBuffered = buffered;
}

// Closes the current file: writes the transcript line, adds the file to the batch, then clears the
// live state. The order matters, since the first two steps read the name and mTransferring, which
// the last one resets. The byte counters and mEndTick stay, so GetFileRate can still answer for
// the finished file.
void TransferStatus::EndFileXfer(DomainError result)
{
    CheckNotDone(__PRETTY_FUNCTION__);
    mEndTick = TransferTickCount();
    const int64_t elapsed = mEndTick - mStartTick;
    if (mTransferring && !mFilename.empty()) {
        const char* kind = mIsUpload ? "upload" : "download";
        const int64_t newBytes = NewBytes();
        // Uses whole seconds: 10000 new bytes in 150 ticks give 150 / 60 = 2 seconds and a rate of
        // 5000. The one-second test keeps the divisor from being 0.
        const int64_t rate = (newBytes <= 0 || UnderOneSecond(elapsed)) ? 0 : newBytes / (elapsed / 60);
        // Clamped before the unsigned cast, because a negative count would wrap to a huge number.
        // It can be negative when buffered bytes exceed what was transferred beyond the start
        // offset.
        const std::string newText = formatNumberWithLocale(static_cast<uint64_t>(std::max<int64_t>(newBytes, 0)));
        const std::string rateText = formatNumberWithLocale(static_cast<uint64_t>(rate));
        const std::string elapsedText = FormatDuration(static_cast<long>(elapsed / 60));
        const std::string endTime = currentTimeISO8601C();
        const std::string formatText = GetFormatString(mFormat);
        if (result.GetCode() == 0) {
            tprintf("Successful %s of %s%s (%s bytes, %s bytes/sec, %s elapsed) completed at %s\n", kind,
                    mFilename.c_str(), formatText.c_str(), newText.c_str(), rateText.c_str(), elapsedText.c_str(),
                    endTime.c_str());
        } else {
            const std::string sizeText =
                formatNumberWithLocale(static_cast<uint64_t>(std::max<int64_t>(mApproxSize, 0)));
            tprintf("Unsuccessful %s of %s%s (%s/%s bytes, %s bytes/sec, %s elapsed) stopped at %s (error: %d,%d)\n",
                    kind, mFilename.c_str(), formatText.c_str(), newText.c_str(), sizeText.c_str(), rateText.c_str(),
                    elapsedText.c_str(), endTime.c_str(), static_cast<int>(result.GetDomain()),
                    static_cast<int>(result.GetCode()));
        }
    }
    // Only a successful file adds its item and bytes, but the time of a failed one still counts,
    // so failures lower the batch rate.
    if (mTransferring && mBatchRunning) {
        if (result.GetCode() == 0) {
            mBatchItemsDone += 1;
            mBatchBytesDone += GetBytesDelivered();
        }
        mBatchTicks += elapsed;
    }
    // From here GetBytesDelivered no longer counts as live progress in BatchDoneUnits. For a
    // successful file the same bytes were just added to mBatchBytesDone, so the total neither
    // drops nor counts them twice.
    mTransferring = false;
    mCompleted = result.GetCode() == 0;
    // Keeps the name for the idle text and GetDisplayName, so the copy must be made before the
    // clear.
    mLastFilename = mFilename;
    mFilename.clear();
}

// Clears the counters of any earlier batch, so SetBatchBase and SetBatchTotals must come after it.
// A start tick of 0 means "not started" to GetBatchTimeRemaining.
void TransferStatus::PrepareBatch()
{
    mPreparing = true;
    mBatchRunning = false;
    mItemsPrepared = mBatchItemCount = mBatchItemsDone = mBatchByteTotal = mBatchBytesDone = 0;
    mBatchStartTick = mBatchTicks = 0;
}

void TransferStatus::SetBatchBase(int64_t itemsPrepared)
{
    mItemsPrepared = itemsPrepared;
}

void TransferStatus::SetBatchTotals(int64_t items, int64_t bytes)
{
    mBatchItemCount = items;
    mBatchByteTotal = bytes;
}

// Resets no counters; it relies on PrepareBatch for that. The start tick taken here is the base of
// the batch time estimate, which leaves out the time spent preparing.
void TransferStatus::StartBatch()
{
    mPreparing = false;
    mBatchRunning = true;
    mBatchStartTick = TransferTickCount();
}

void TransferStatus::EndBatchPreparation()
{
    mPreparing = false;
    mBatchRunning = false;
}

void TransferStatus::EndTransfer(DomainError result)
{
    // A file still running is closed first, with the same result, so it gets its transcript line
    // and its share of the batch. This has to happen before mDone is set, because EndFileXfer
    // asserts that it is not.
    if (mTransferring) EndFileXfer(result);
    mPreparing = mBatchRunning = false;
    mDone = true;
    mResult = result;
}

bool TransferStatus::IsBusy() const
{
    return mPreparing || mBatchRunning || mTransferring;
}

// The running file adds its delivered bytes but not its item weight, which comes only when it
// succeeds. For 3 items and 100000 bytes the total is 3 * 32768 + 100000 = 198304; with one item
// and 40000 bytes done the count is 72768, about 0.37 of it.
int64_t TransferStatus::BatchDoneUnits() const
{
    int64_t done = mBatchItemsDone * kItemUnits + mBatchBytesDone;
    if (mTransferring) done += GetBytesDelivered();
    return done;
}

int64_t TransferStatus::BatchTotalUnits() const
{
    return mBatchItemCount * kItemUnits + mBatchByteTotal;
}

// Needs a known total and at least one delivered byte. A batch that fails its own test can still
// pass on the current file's size and bytes.
bool TransferStatus::CanShowProgress() const
{
    if (mBatchRunning && mBatchByteTotal >= 1 && mBatchBytesDone + (mTransferring ? GetBytesDelivered() : 0) >= 1)
        return true;
    return mTransferring && mApproxSize >= 1 && mBytesTxfrd > mBytesBuffered;
}

double TransferStatus::GetFractionComplete() const
{
    if (!CanShowProgress()) return 0.0;
    double fraction = 0.0;
    if (mBatchRunning) {
        const int64_t total = BatchTotalUnits();
        fraction = total > 0 ? double(BatchDoneUnits()) / double(total) : 0.0;
    } else {
        // Reached only when CanShowProgress passed on its file test, which guarantees a size of at
        // least 1 for the division.
        fraction = double(GetBytesDelivered()) / double(mApproxSize);
    }
    // The size is approximate, so the delivered bytes can exceed it.
    return std::min(fraction, 1.0);
}

// Average rate in bytes per second since the file started, without the resumed part. Once the file
// has ended, mEndTick replaces the clock and the value stays fixed.
int64_t TransferStatus::GetFileRate() const
{
    if (GetBytesDelivered() <= mStartOffset) return 0;
    const int64_t elapsed = (mTransferring ? TransferTickCount() : mEndTick) - mStartTick;
    if (UnderOneSecond(elapsed)) return 0;
    return NewBytes() / (elapsed / 60);
}

// Seconds left, or -1 when unknown. Adding rate - 1 rounds up, so unfinished work never shows as 0
// seconds: 100 bytes left at 30 per second give (100 + 29) / 30 = 4. The outer maximum handles a
// file that outgrew its approximate size.
int64_t TransferStatus::GetFileTimeRemaining() const
{
    if (!mTransferring || mApproxSize == 0) return -1;
    const int64_t rate = GetFileRate();
    if (rate <= 0) return -1;
    return std::max<int64_t>((mApproxSize - GetBytesDelivered() + rate - 1) / rate, 0);
}

// Divides by time spent inside files only; gaps between files are left out. Multiplying by 60
// before dividing gives a rate even below one second: 3000 bytes in 30 ticks make 6000 per second.
int64_t TransferStatus::GetBatchRate() const
{
    if (!mBatchRunning) return 0;
    int64_t bytes = 0;
    int64_t ticks = 0;
    if (mTransferring) {
        bytes = mBatchBytesDone + NewBytes();
        ticks = mBatchTicks + (TransferTickCount() - mStartTick);
    } else {
        bytes = mBatchBytesDone - mStartOffset;
        ticks = mBatchTicks;
    }
    if (bytes <= 0 || ticks <= 0) return 0;
    return bytes * 60 / ticks;
}

// Scales the wall-clock time since StartBatch by the units left, so gaps between files and the
// weight of small items are included, unlike in GetBatchRate. With 100000 units done in 600 ticks
// and 300000 left, the result is 300000 * 600 / (100000 * 60) = 30 seconds. Returns -1 while
// nothing is done or no batch has started.
int64_t TransferStatus::GetBatchTimeRemaining() const
{
    if (mBatchStartTick == 0) return -1;
    const int64_t sinceStart = TransferTickCount() - mBatchStartTick;
    if (sinceStart <= 0) return -1;
    const int64_t done = BatchDoneUnits();
    if (done == 0) return -1;
    const int64_t remaining = std::max<int64_t>(BatchTotalUnits() - done, 0);
    return std::max<int64_t>(remaining * sinceStart / (done * 60), 0);
}

bool TransferStatus::IsStalled() const
{
    if (!mTransferring) return false;
    // 0 turns stall detection off; the limit saturates rather than wrap.
    const int64_t timeout = StallTimeout.Get();
    if (timeout == 0) return false;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // Tests by division before multiplying, so the product cannot overflow. A timeout of 30 gives
    // 1800 ticks, and the transfer counts as stalled from tick 1801 after the last activity.
    const int64_t limit = timeout > kMax / 60 ? kMax : timeout * 60;
    return TransferTickCount() - mLastActivityTick > limit;
}

// A stall also counts, because the progress line has a stalled form to show even when there is no
// rate or time left.
bool TransferStatus::CanEstimateTimeRemaining() const
{
    if (mBatchRunning && (GetBatchRate() > 0 || GetBatchTimeRemaining() >= 0 || IsStalled())) return true;
    return mTransferring && (GetFileRate() > 0 || GetFileTimeRemaining() >= 0 || IsStalled());
}

// Returns a reference to a member, so a later setter can change the text behind it; copy it to
// keep it. Between files it gives the last file's name.
const std::string& TransferStatus::GetDisplayName() const
{
    return mFilename.empty() ? mLastFilename : mFilename;
}

std::string TransferStatus::StatusVerb(bool& deferrable) const
{
    // The index is one past the finished items: with 2 of 5 done, the current file shows as 3 of
    // 5.
    return GetStatusVerb(static_cast<short>(mState), mCompleted, mFilename, mLastFilename, mFormat, deferrable,
                         mPreparing, mBatchRunning, static_cast<long>(mBatchItemsDone + 1),
                         static_cast<long>(mBatchItemCount), static_cast<long>(mItemsPrepared));
}

std::string TransferStatus::GetStatusString() const
{
    bool deferrable = false;
    const std::string verb = StatusVerb(deferrable);
    if (mTransferring && !mFilename.empty())
        return Format("%1%%2%", "TransferWindow: Status format string, 1=verb & filename, 2=format", verb,
                      GetFormatString(mFormat));
    return verb;
}

// Builds the whole verb and discards the text, so the flag comes from the same decision as the
// text that GetStatusString shows.
bool TransferStatus::CanDeferStatusUpdate() const
{
    bool deferrable = false;
    StatusVerb(deferrable);
    return deferrable;
}

std::string TransferStatus::GetProgressString() const
{
    const char* kStalledComment = "TransferWindow: Status format string, 1=bytes txfrd, 2=total bytes, 3 = bytes/sec";
    const char* kRemainingComment =
        "TransferWindow: Status format string, 1=bytes txfrd, 2=total bytes, 3 = bytes/sec, 4=time left";
    const char* kOfComment = "TransferWindow: Status format string, 1=bytes txfrd, 2=total bytes";
    const char* kUnknownComment = "TransferWindow: Status format string, 1=bytes txfrd, 2=bytes/sec";
    const char* kDoneComment = "TransferWindow: Status format string, 1=bytes txfrd";
    const auto rateText = [](int64_t rate) {
        return FormatByteCount(rate, 0) + LocalizedString("/s", "Transfer window status pane bytes-per-second suffix");
    };
    const bool stalled = IsStalled();
    // One table for the batch and for the file: the first matching row wins.
    const auto line = [&](int64_t remaining, int64_t rate, int64_t done, int64_t total) -> std::string {
        if (remaining >= 0 && stalled)
            return Format("%1% of %2%, %3% (stalled)", kStalledComment, FormatByteCount(done, total),
                          FormatByteCount(total, 0), rateText(rate));
        if (remaining >= 0)
            return Format("%1% of %2%, %3%, %4% remaining", kRemainingComment, FormatByteCount(done, total),
                          FormatByteCount(total, 0), rateText(rate), FormatDuration(static_cast<long>(remaining)));
        if (total >= 1)
            return Format("%1% of %2%", kOfComment, FormatByteCount(done, total), FormatByteCount(total, 0));
        if (rate >= 1 && stalled)
            return Format("%1% of ?, %2% (stalled)", kUnknownComment, FormatByteCount(done, 0), rateText(rate));
        if (rate >= 1) return Format("%1% of ?, %2%", kUnknownComment, FormatByteCount(done, 0), rateText(rate));
        return {};
    };
    // The batch line takes precedence. When it has no total, no estimate and no delivered bytes,
    // control falls through to the current file.
    if (mBatchRunning) {
        const int64_t done = mBatchBytesDone + (mTransferring ? GetBytesDelivered() : 0);
        std::string text = line(GetBatchTimeRemaining(), GetBatchRate(), done, mBatchByteTotal);
        if (!text.empty()) return text;
        if (done >= 1 && stalled) return Format("%1% (stalled)", kDoneComment, FormatByteCount(done, 0));
        if (done >= 1) return Format("%1%", kDoneComment, FormatByteCount(done, 0));
    }
    if (!mTransferring || mFilename.empty()) return {};
    const int64_t done = GetBytesDelivered();
    std::string text = line(GetFileTimeRemaining(), GetFileRate(), done, mApproxSize);
    if (!text.empty()) return text;
    // Unlike the batch fallback, this shows a stalled file even when it has delivered nothing yet.
    if (stalled) return Format("%1% (stalled)", kDoneComment, FormatByteCount(done, 0));
    if (done >= 1) return Format("%1%", kDoneComment, FormatByteCount(done, 0));
    return {};
}

// ---- Status verbs ----

namespace {

// Unknown must stay first, with the value 0: the table is value-initialized, so each state number
// without a row reads as Unknown.
enum class Verb : uint8_t {
    Unknown,
    NotConnected,
    Disconnected,
    WaitingPassword,
    WaitingCertificate,
    Connecting,
    Preparing,
    GettingInfo,
    GettingFolderName,
    GettingFileList,
    Idle,
    Stopping,
    ChangingFolder,
    ChangingFolderQuestion,
    Getting,
    Putting,
    DeletingFile,
    DeletingFolder,
    Deleting,
    Renaming,
    CreatingFolder,
    CheckingServer,
    SendingCommand,
    SendingPassword,
    Searching,
    GettingInfoAbout,
    CheckingDate,
    Transmitting,
    Receiving,
    SettingPermissions,
    Moving,
    EnablingEncryption,
    DisablingEncryption,
};

struct VerbStates {
    Verb verb;
    std::initializer_list<short> states;
};

// Sizes the table and bounds the lookup. A row with a larger state number would write past the end
// of the array, so raise this along with the rows.
constexpr short kHighestState = 404;

const std::array<Verb, kHighestState + 1>& VerbTable()
{
    static const std::array<Verb, kHighestState + 1> table = [] {
        const VerbStates rows[] = {
            {Verb::NotConnected, {0, 6}},
            {Verb::Disconnected, {1}},
            {Verb::WaitingPassword, {2, 3, 4}},
            {Verb::WaitingCertificate, {5}},
            {Verb::Connecting, {7, 8, 300, 301, 304, 305, 404}},
            {Verb::Preparing, {9}},
            {Verb::GettingInfo, {103}},
            {Verb::GettingFolderName, {104, 124, 144, 168, 178, 188, 201, 208, 308}},
            {Verb::GettingFileList, {105, 125, 141, 145, 169, 172, 179, 189, 202, 209}},
            {Verb::Idle, {106}},
            {Verb::Stopping, {107, 150, 151, 152, 401}},
            {Verb::ChangingFolder, {108, 109, 123, 128, 132, 133, 143, 147, 156, 158, 159, 166, 167, 170, 173,
                                    176, 177, 180, 182, 196, 197, 199, 200, 203, 206, 211, 306, 307, 402}},
            {Verb::ChangingFolderQuestion, {110, 157}},
            {Verb::Getting, {111, 112, 120, 121, 122, 126, 127, 139, 140, 153, 154, 155, 160, 163, 164, 309, 403}},
            {Verb::Putting, {113, 114, 115, 129, 130, 134, 135, 136}},
            {Verb::DeletingFile, {116}},
            {Verb::DeletingFolder, {117}},
            {Verb::Deleting, {142, 146, 161, 174, 175, 207, 210}},
            {Verb::Renaming, {118}},
            {Verb::CreatingFolder, {119, 131, 204}},
            {Verb::CheckingServer, {137, 400}},
            {Verb::SendingCommand, {138}},
            {Verb::SendingPassword, {148, 149}},
            {Verb::Searching, {162}},
            {Verb::GettingInfoAbout, {165}},
            {Verb::CheckingDate, {171, 181, 183, 184, 198}},
            {Verb::Transmitting, {185, 186, 187, 190, 191, 192, 193, 194, 195, 215}},
            {Verb::Receiving, {205, 212, 213, 214, 216, 217, 218}},
            {Verb::SettingPermissions, {219}},
            {Verb::Moving, {220}},
            {Verb::EnablingEncryption, {302}},
            {Verb::DisablingEncryption, {303}},
        };
        // Expands the rows into an array indexed by state, once, on the first call. If a state
        // were listed twice, the later row would win.
        std::array<Verb, kHighestState + 1> result{};
        for (const auto& row : rows)
            for (short state : row.states) result[static_cast<size_t>(state)] = row.verb;
        return result;
    }();
    return table;
}

constexpr const char* kPlainComment = "TransferWindow: status string";
constexpr const char* kNameComment = "TransferWindow: status string, 1 = filename";
constexpr const char* kCountedComment =
    "TransferWindow: status string, 1 = filename, 2 = index of current file, 3 = number of files in overall "
    "transfer";

// "<first>" with the name when there is one, else the second text, which
// sets the deferrable flag when marked so.
std::string NamedOrPlain(const std::string& name, const char* named, const char* plain, bool deferrableWhenPlain,
                         bool& deferrable)
{
    if (!name.empty()) return Format(named, kNameComment, name);
    if (deferrableWhenPlain) deferrable = true;
    return Format(plain, kPlainComment);
}

// A missing name makes the text deferrable, and so does format 0, the value StartFileXfer leaves
// until SetFormat is called. The "2 of 5" form needs a running batch of at least two files.
std::string TransferForm(const std::string& name, int format, bool batchRunning, long index, long count,
                         const char* counted, const char* named, const char* plain, bool& deferrable)
{
    if (name.empty()) {
        deferrable = true;
        return Format(plain, kPlainComment);
    }
    deferrable = format == 0;
    if (batchRunning && count >= 2) return Format(counted, kCountedComment, name, index, count);
    return Format(named, kNameComment, name);
}

}  // namespace

std::string GetStatusVerb(short state, bool completed, const std::string& name, const std::string& lastName,
                          int format, bool& deferrable, bool preparing, bool batchRunning, long index, long count,
                          long prepared)
{
    deferrable = false;
    try {
        // A window that has never connected reports -1: it reads as "not connected".
        if (state == -1) state = TransferState::NOT_CONNECTED;
        // The range check must come before the cast to an index. Numbers outside the table and
        // gaps inside it both end as Unknown.
        const Verb verb =
            (state >= 0 && state <= kHighestState) ? VerbTable()[static_cast<size_t>(state)] : Verb::Unknown;
        // Preparation overrides the state's own text, apart from a date check, and is always
        // deferrable. The number shown is the count prepared so far, left out while it is 0.
        if (preparing) {
            deferrable = true;
            if (verb == Verb::CheckingDate)
                return name.empty() ? Format("Checking file modification date...", kPlainComment)
                                    : Format("Checking %1% modification date...", kNameComment, name);
            if (prepared >= 1) return Format("Preparing to transfer (%1%)...", kNameComment, prepared);
            return Format("Preparing to transfer...", kPlainComment);
        }
        switch (verb) {
        case Verb::NotConnected: return Format("Not Connected.", kPlainComment);
        case Verb::Disconnected: return Format("Disconnected.", kPlainComment);
        case Verb::WaitingPassword: return Format("Waiting for password...", "Short status string");
        case Verb::WaitingCertificate: return Format("Waiting for certificate verification...", "Short status string");
        case Verb::Connecting: return Format("Connecting...", kPlainComment);
        case Verb::Preparing: return Format("Preparing to transfer...", kPlainComment);
        case Verb::GettingInfo: return Format("Getting server info...", kPlainComment);
        case Verb::GettingFolderName: return Format("Getting folder name...", kPlainComment);
        case Verb::GettingFileList: return Format("Getting file list...", kPlainComment);
        // The completed flag decides between "Connected." and the completion text; the last file's
        // name is used because the current one is cleared when a file ends.
        case Verb::Idle:
            if (!completed) return Format("Connected.", "TransferWindow: idle status string");
            if (lastName.empty())
                return Format("Transfer complete.", "TransferWindow: idle status string when transfer completed");
            return Format("Transfer of %1% complete.",
                          "TransferWindow: idle status string when transfer completed; %1% == name of last file "
                          "transfered",
                          lastName);
        case Verb::Stopping: return Format("Stopping...", kPlainComment);
        case Verb::ChangingFolder: return Format("Changing folder...", kPlainComment);
        case Verb::ChangingFolderQuestion: return Format("Changing folder?", kPlainComment);
        case Verb::Getting:
            return TransferForm(name, format, batchRunning, index, count, "Getting %1% (%2% of %3%)", "Getting %1%",
                                "Getting file...", deferrable);
        case Verb::Putting:
            return TransferForm(name, format, batchRunning, index, count, "Putting %1% (%2% of %3%)", "Putting %1%",
                                "Putting file...", deferrable);
        case Verb::DeletingFile: return NamedOrPlain(name, "Deleting %1%", "Deleting file...", true, deferrable);
        case Verb::DeletingFolder: return NamedOrPlain(name, "Deleting %1%", "Deleting folder...", true, deferrable);
        case Verb::Deleting: return NamedOrPlain(name, "Deleting %1%", "Deleting...", true, deferrable);
        case Verb::Renaming: return NamedOrPlain(name, "Renaming %1%", "Renaming...", true, deferrable);
        case Verb::CreatingFolder:
            return NamedOrPlain(name, "Creating folder %1%", "Creating folder...", true, deferrable);
        case Verb::CheckingServer: return Format("Checking server...", kPlainComment);
        case Verb::SendingCommand: return Format("Sending command...", kPlainComment);
        case Verb::SendingPassword: return Format("Sending password...", kPlainComment);
        case Verb::Searching: return Format("Searching...", kPlainComment);
        case Verb::GettingInfoAbout:
            return NamedOrPlain(name, "Getting info about %1%", "Getting info...", true, deferrable);
        case Verb::CheckingDate:
            return NamedOrPlain(name, "Checking %1% modification date...", "Checking file modification date...", true,
                                deferrable);
        case Verb::Transmitting: return NamedOrPlain(name, "Transmitting %1%", "Transmitting...", true, deferrable);
        // This passes false, so "Receiving..." without a name does not set the deferrable flag,
        // unlike the other verbs that go through NamedOrPlain.
        case Verb::Receiving: return NamedOrPlain(name, "Receiving %1%", "Receiving...", false, deferrable);
        case Verb::SettingPermissions: return Format("Setting permissions...", kPlainComment);
        case Verb::Moving: return NamedOrPlain(name, "Moving %1%", "Moving...", true, deferrable);
        case Verb::EnablingEncryption: return Format("Enabling encryption...", kPlainComment);
        case Verb::DisablingEncryption: return Format("Disabling encryption...", kPlainComment);
        case Verb::Unknown: break;
        }
        // Reached for Unknown. The assertion's exception is caught and logged just below, so a bad
        // state number costs the caller only an empty text.
        AssertionFailed("false", __PRETTY_FUNCTION__, __FILE__, __LINE__);
    } catch (...) {
        LogCurrentException();
    }
    return {};
}

// The leading field is not padded, the later ones are zero-filled to two digits. 3599 gives 59:59,
// and 3600 is the first value with an hour field, 1:00:00.
std::string FormatDuration(long seconds)
{
    if (seconds > 3599)
        return Format("%1%:%|2$02|:%|3$02|",
                      "Transfer window status pane time remaining format string for durations over 1 hour; %1% = "
                      "hours, %2% = minutes, %3% = seconds",
                      seconds / 3600, (seconds / 60) % 60, seconds % 60);
    return Format("%1%:%|2$02|",
                  "Transfer window status pane time remaining format string for durations under 1 hour; %1% = "
                  "minutes, %2% = seconds",
                  seconds / 60, seconds % 60);
}

// The value picks the unit, and a total of 0 means there is none beside it, so the unit is kept.
// With k = 1000, a value of 1500 beside a total of 2500 gives the number alone, since the total
// will carry "KB"; 500 beside 2500 gives "500 bytes", as the units differ. Negative values count
// as 0.
std::string FormatByteCount(int64_t value, int64_t total)
{
    const int64_t k = KilobyteIs1024Bytes.Get() ? 1024 : 1000;
    const int64_t k2 = k * k;
    const int64_t k3 = k2 * k;
    value = std::max<int64_t>(value, 0);
    const auto numberAlone = [](const std::string& number) {
        return Format("%s", "Transfer window status pane byte count format string", number);
    };
    if (value < k) {
        if (total != 0 && total < k) return std::to_string(value);
        return Format("%|1$d| bytes",
                      "Transfer window status pane byte count format string; %|1$d| = number of bytes", value);
    }
    if (value < k2) {
        const std::string number = formatDecimal(double(value) / double(k), 1);
        if (total != 0 && total >= k && total < k2) return numberAlone(number);
        return Format("%sKB", "Transfer window status pane byte count format string; %s = number of kilobytes",
                      number);
    }
    if (value < k3) {
        const std::string number = formatDecimal(double(value) / double(k2), 1);
        if (total != 0 && total >= k2 && total < k3) return numberAlone(number);
        return Format("%sMB", "Transfer window status pane byte count format string; %s = number of megabytes",
                      number);
    }
    // Below 10 units a second decimal is shown, because one tenth of this unit is a large step for
    // a running counter.
    const std::string number = formatDecimal(double(value) / double(k3), value < 10 * k3 ? 2 : 1);
    if (total != 0 && total >= k3) return numberAlone(number);
    return Format("%sGB", "Transfer window status pane byte count format string; %s = number of gigabytes", number);
}
