// What listings, downloads and uploads share around their data connection:
// the time-out while the server has not connected or answered, the abort
// that follows it, and the decision whether a failed attempt is made again
// (in the mode DataConnectionLogic then chooses).
#include "protocol/ftp/ftp.h"

#include "prefs/preferences_table.h"
#include "transport/line_stream.h"

namespace {

// Large transfer buffers get large socket buffers; small ones keep the
// connection's buffers small too.
constexpr long kLargeDataBuffer = 65536;
constexpr long kSmallDataBuffer = 16384;

}  // namespace

long FTP::DataConnectionBufferSize()
{
    return TransferBufferSize.Get() > kSmallDataBuffer ? kLargeDataBuffer : kSmallDataBuffer;
}

DomainError FTP::DataConnectionError() const
{
    return AdjustDataConnectionError(mDataLogic.IsPassive() ? ftp_errors::kPassiveFailedPassivePreferred
                                                            : ftp_errors::kActiveFailed);
}

bool FTP::OpenDataConnection(int16_t& step, int16_t abortStep, int16_t retryStep, bool lineMode, bool upload,
                             const char* command, Step* next)
{
    const DomainError result = ftp_setup_dataconn(DataConnectionBufferSize(), lineMode, upload, command);
    if (!result) return true;
    *next = result.IsInProgress() ? DataConnectionTimeoutCheck(step, abortStep, lineMode)
                                  : DataConnectionFailed(step, retryStep, result, false);
    return false;
}

DomainError FTP::DataFailureReplyError(int code) const
{
    if (code == 425) return DataConnectionError();
    if (code == 426 || code == 451) return ftp_errors::kTransferRefusedForNow;
    return ftp_errors::kUnexpectedReply;
}

FTP::Step FTP::DataConnectionTimeoutCheck(int16_t& step, int16_t abortStep, bool lineMode)
{
    uint32_t deadline = 0;
    if (!mDataLogic.TimedOut(&deadline)) {
        WakeAt(deadline);
        return kDomainErrorInProgress;
    }
    ftp_disconnect_dataconn(lineMode);
    mDataLogic.Failed(ftp_errors::kDataConnectionModeUnknown, "", mDataPort);
    step = abortStep;
    return std::nullopt;
}

FTP::Step FTP::RetryDecision(int16_t& step, int16_t retryStep, DomainError error, bool despiteConnect)
{
    const bool controlLost = !mControl || mControl->Disconnected();
    // The text of the first failure of the series replaces the message.
    if (mDataLogic.ShouldRetry(controlLost, despiteConnect, &error, mServerMessage)) {
        step = retryStep;
        return std::nullopt;
    }
    step = 0;
    return error;
}

FTP::Step FTP::DataConnectionFailed(int16_t& step, int16_t retryStep, DomainError error, bool despiteConnect)
{
    mDataLogic.Failed(error, mServerMessage, mDataPort);
    return RetryDecision(step, retryStep, error, despiteConnect);
}

FTP::Step FTP::AbortAfterTimeout(int16_t& step, int16_t retryStep)
{
    const int16_t waiting = step;
    const DomainError aborted = ftp_abort();
    if (aborted.IsInProgress()) {
        step = waiting;  // the abort restarts every operation only once it is done
        return aborted;
    }
    if (aborted) {
        ftp_reset();
        WakeNow();
        DomainError first;
        mDataLogic.GetFirstError(&first, mServerMessage);
        step = 0;
        return first;
    }
    return RetryDecision(step, retryStep, ftp_errors::kDataConnectionModeUnknown, false);
}

void FTP::ResetOperationSteps()
{
    mPrepareStep = mOpenStep = mPbszStep = mProtStep = mSystStep = mFeatStep = mPwdStep = mCwdStep = mCdupStep = 0;
    mNoopStep = mAccountStep = mCmdStep = mUserStep = mQuitStep = 0;
    mPasvStep = mEpsvStep = mPortStep = mSetupStep = 0;
    mDeleteStep = mRenameStep = mRenameStage = mMkdirStep = mMkdirStage = mRmdirStep = mInfoStage = 0;
    mSizeStep = mModtimeStep = mSetModtimeStep = mChmodStep = mMacbStep = mDirstyleStep = mModeStage = 0;
    mModeStep = mMlstStep = mIndexStep = 0;
    mMlstTrying = false;
    mFactsSentAhead = false;
    mPassiveSentAhead = false;
    TakeBackStorePassiveAhead();  // its reply still comes
    mSetModtimeActive = false;
    mRetrieveStep = mXferStep = mAbortStep = mListStep = mStoreSetupStep = mStoreStep = 0;
}
