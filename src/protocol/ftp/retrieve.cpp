// Downloads: the transfer type, "MDTM" and "SIZE", the data connection,
// "REST" for a resumed file, "RETR", then the data handed to the caller's
// buffer call by call until the data connection ends and the final reply is
// in. A direct download (one side of a server-to-server copy) connects to
// the address the other server named and reads only the replies.
#include "protocol/ftp/ftp.h"

#include "core/assertion.h"
#include "core/localized_string.h"
#include "core/transcript.h"
#include "platform/ticks.h"
#include "prefs/preferences_table.h"
#include "system/number_text.h"
#include "system/text_utilities.h"
#include "transport/line_stream.h"
#include "transport/stream_cf.h"

#include <boost/format.hpp>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// After the final reply, a server that keeps the data connection open has
// sent everything once the size matches and this long has passed.
constexpr uint32_t kDrainTicks = 1800;
constexpr uint32_t kWindowsNTDrainTicks = 600;
// While data flows, a failed read of the control connection is tolerated
// this long after the last data.
constexpr uint32_t kControlReadGraceTicks = 600;

bool IsCompletion(int code)
{
    return code == 200 || code == 226 || code == 250;
}

bool TickPassed(uint32_t now, uint32_t limit)
{
    return static_cast<int32_t>(now - limit) > 0;
}

// The size a preliminary reply names: "(1234 bytes)", or "(12k)".
int64_t SizeFromPreliminaryReply(const char* text)
{
    const char* match = std::strstr(text, " bytes");
    int64_t unit = 1;
    if (!match) {
        match = std::strstr(text, "k)");
        unit = 1024;
    }
    if (!match || match == text) return -1;
    const char* begin = match;
    while (begin > text && begin[-1] >= '0' && begin[-1] <= '9') --begin;
    if (begin == match) return -1;
    int64_t number = 0;
    for (const char* at = begin; at < match; ++at) {
        if (number > (INT64_MAX - 9) / 10) return -1;  // not a size any file has
        number = number * 10 + (*at - '0');
    }
    return number > INT64_MAX / unit ? -1 : number * unit;
}

}  // namespace

// A binary download that ends before the size the server gave is cut, whatever
// the final reply said: the partial file stays for resuming.
bool FTP::RetrieveEndedShort(bool binary, bool macBinary) const
{
    return binary && !macBinary && mExpectedSize >= 0 && mReceivedCount < mExpectedSize;
}

DomainError FTP::ShortRetrieveError()
{
    const std::string text =
        (boost::format(LocalizedString("The transfer ended after %1% of %2% bytes",
                                       "FTP download cut short; %1% bytes received, %2% the file's size")) %
         mReceivedCount % mExpectedSize)
            .str();
    tprintf("%s\n", text.c_str());
    SetMessage(text.c_str());
    mOwnMessage = true;  // shown although the server's reply was a success
    return ftp_errors::kTransferRefusedForNow;
}

// The data connection ended without close_notify: only a 226 with every byte
// of a known size vouches for such an end.
bool FTP::UnconfirmedEndAccepted(bool ended)
{
    if (!ended || !DataEndedUnconfirmed()) return true;
    if (ReplyCode() == 226 && mExpectedSize >= 0 && mExpectedSize == mReceivedCount) return true;
    tprintf("The TLS data connection ended without close_notify after %lld bytes\n",
            static_cast<long long>(mReceivedCount));
    return false;
}

// The end of a download once the final reply is in and the data ended: a
// cut end or too few bytes fail it. Bytes this call placed are handed over
// first, so that the partial file holds them.
DomainError FTP::FinishRetrieve(bool ended, bool binary, bool macBinary, int64_t placed)
{
    const bool accepted = UnconfirmedEndAccepted(ended);
    const bool cut = RetrieveEndedShort(binary, macBinary);
    if (accepted && !cut) {
        mRetrieveStep = 0;
        return {};
    }
    mRetrieveFailure = cut ? ShortRetrieveError() : ftp_errors::kTransferRefusedForNow;
    if (placed > 0) {
        mRetrieveStep = 16;
        WakeNow();
        return kDomainErrorInProgress;
    }
    mRetrieveStep = 0;
    return mRetrieveFailure;
}

bool FTP::DataEndedUnconfirmed()
{
    if (mAuthCode != authCode_TLS || !ftp_data_protected()) return false;
    auto* stream = dynamic_cast<CStreamCF*>(mFileData);
    return stream && !stream->TLSCloseNotifyReceived();
}

DomainError FTP::ftp_retrieve(const char* name, bool binary, bool macBinary, char* buffer, int64_t restartOffset,
                              int64_t* count, int64_t* total, int64_t* date, bool* activity, bool direct)
{
    if (total == nullptr) AssertionFailed("total_p != nil", __func__, __FILE__, __LINE__);
    const int64_t room = *count;
    const int64_t listedSize = *total;
    *count = 0;
    if (date) *date = 0;
    bool active = false;
    if (!activity) activity = &active;
    *activity = false;
    if (!mControl || !mFileData) return ftp_errors::kConnectionLost;
    auto finish = [this](DomainError result) {
        mRetrieveStep = 0;
        mSizeStep = 0;  // a "SIZE" sent ahead is not read by an ended download
        if (mPassiveSentAhead) {
            AbandonPassiveCommandAhead();
            mPassiveSentAhead = false;
        }
        return result;
    };
    const std::string argument = name;

    for (;;) {
        switch (mRetrieveStep) {
        case 0:
            mDateHolder = 0;
            mReceivedCount = 0;
            if (direct) {
                mXferStep = 0;  // the transfer command's exchange is read here
                mRetrieveStep = 9;
                break;
            }
            if (const DomainError result = ftp_set_mode(binary, macBinary)) {
                if (result.IsInProgress()) return result;
                return finish(result);
            }
            *activity = true;
            AskDateAndSizeAtOnce(argument, total, listedSize, restartOffset);
            mRetrieveStep = 2;
            break;
        case 2: {
            const DomainError result = ftp_modtime(name, &mDateHolder);
            if (result.IsInProgress()) return result;
            if (result) {
                mDateHolder = -1;
                if (mControl->Disconnected()) return finish(result);
            }
            if (date) *date = mDateHolder;
            *activity = true;
            mSizeKnown = false;
            mExpectedSize = -1;
            mRetrieveStep = 1;
            break;
        }
        case 1: {
            const DomainError result = ftp_size(name, total);
            if (result.IsInProgress()) return result;
            if (result) {
                if (mControl->Disconnected()) return finish(result);
            } else {
                mSizeKnown = true;
                mExpectedSize = *total;
            }
            if (result && listedSize > 0) {
                // The listing's size stands in for the one SIZE did not give.
                mSizeKnown = true;
                mExpectedSize = *total = listedSize;
            }
            if (!result && *total == restartOffset) {
                // Nothing is left to fetch: no data connection is opened
                // (a passive-mode command sent ahead has its reply read).
                if (!mPassiveSentAhead) return finish({});
                mRetrieveStep = 17;
                break;
            }
            *activity = true;
            mRetrieveStep = 3;
            break;
        }
        case 3:
            // A passive-mode command sent ahead came after the series' reset.
            if (!mPassiveSentAhead) mDataLogic.Reset();
            mPassiveSentAhead = false;
            mRetrieveStep = 4;
            break;
        case 4:
            if (const DomainError built = build_cmd_converted("RETR ", argument, mCommandBuffer, sizeof mCommandBuffer))
                return finish(built);
            mRetrieveStep = 5;
            break;
        case 5: {
            *activity = true;
            // Each attempt counts from the restart offset, so bytes of a
            // failed attempt are never counted twice.
            mReceivedCount = restartOffset;
            Step next;
            if (!OpenDataConnection(mRetrieveStep, 11, 5, false, false, mCommandBuffer, &next)) {
                if (next) return *next;
                break;
            }
            mRetrieveStep = restartOffset != 0 ? 6 : 8;
            break;
        }
        case 6: {
            const std::string digits = std::to_string(static_cast<uint64_t>(restartOffset));
            if (const DomainError sent = send_cmd_verbatim("REST ", digits.c_str())) return finish(sent);
            mReceivedCount = restartOffset;
            mRetrieveStep = 7;
            break;
        }
        case 7: {
            const DomainError read = get_reply();
            if (read == kLineNotComplete) return kDomainErrorInProgress;
            if (read) return finish(read);
            if (ReplyCode() != 350) {
                ftp_disconnect_dataconn(false);
                return finish(ReplyCode() == 421 ? ftp_errors::kServiceClosing : ftp_errors::kUnexpectedReply);
            }
            *activity = true;
            mRetrieveStep = 8;
            break;
        }
        case 8:
            if (const DomainError sent = send_cmd_converted("RETR ", &argument)) return finish(sent);
            *activity = true;
            mRetrieveStep = 10;
            break;
        case 9: {
            char host[20] = {};
            formatIPv4Address(mDataAddress, host, sizeof host);
            const DomainError result = mFileData->Connect(host, mDataPort, 0, true, DataConnectionBufferSize(), false,
                                                          false, mHostName, true, false);
            if (result) return finish(result);
            *activity = true;
            mRetrieveStep = 10;
            break;
        }
        case 10:
            if (const Step next = retrieve_reply(name, total, direct)) return *next;
            *activity = true;
            break;
        case 11:
            if (const Step next = AbortAfterTimeout(mRetrieveStep, 5)) return *next;
            break;
        case 12:
            *activity = true;
            if (mFileData->Connected()) {
                mDataLogic.Succeeded();
                mLastDataTick = platform::TickCount();
                mRetrieveStep = 13;
                break;
            }
            if (const Step next = DataConnectionTimeoutCheck(mRetrieveStep, 11, false)) return *next;
            break;
        case 13:
            if (const Step next = retrieve_data(buffer, room, count, activity)) return *next;
            break;
        case 14: {
            StartReplyClockAfterData();
            const DomainError read = get_reply();
            if (read == kLineNotComplete) return kDomainErrorInProgress;
            if (read) return finish(read);
            const int code = ReplyCode();
            if (IsCompletion(code)) return FinishRetrieve(true, binary, macBinary, *count);
            return finish(DataFailureReplyError(code));
        }
        case 15:
            return *retrieve_drain(buffer, room, count, activity, binary, macBinary);
        case 16:
            return finish(mRetrieveFailure);
        case 17: {
            const DomainError read = get_reply();
            if (read == kLineNotComplete) return kDomainErrorInProgress;
            return finish({});  // the file is complete whatever that reply says
        }
        default:
            tprintf("ftp_retrieve_state == %d (should be unreachable)\n", mRetrieveStep);
            return finish(ftp_errors::kBadStep);
        }
    }
}

void FTP::AskDateAndSizeAtOnce(const std::string& name, int64_t* total, int64_t listedSize, int64_t restartOffset)
{
    if (NoMdtm.Get() || mRepliesOutstanding > 0 || mModtimeStep != 0 || mSizeStep != 0) return;
    std::vector<PipelinedCommand> commands = {{"MDTM ", &name}, {"SIZE ", &name}};
    std::optional<std::string> passive;
    if (listedSize > restartOffset) {
        // The data connection's series starts here instead of after the
        // size: nothing between them touches it.
        mDataLogic.Reset();
        passive = PassiveCommandAhead();
        if (passive) commands.push_back({*passive});
    }
    if (!send_cmds_pipelined(commands)) return;
    mModtimeStep = 1;
    mSizeStep = 1;
    *total = 0;  // as "SIZE" leaves it until its reply
    if (passive) {
        PassiveCommandSentAhead();
        mPassiveSentAhead = true;
    }
}

// The preliminary reply to "RETR" (the size it names when "SIZE" did not
// tell), or its refusal.
FTP::Step FTP::retrieve_reply(const char* name, int64_t* total, bool direct)
{
    using namespace ftp_errors;
    auto finish = [this](DomainError result) {
        mRetrieveStep = 0;
        return Step(result);
    };
    const DomainError read = get_reply();
    if (read == kLineNotComplete) {
        if (direct) {
            WakeAt(0);  // no stream event of this connection ends this wait
            return kDomainErrorInProgress;
        }
        return DataConnectionTimeoutCheck(mRetrieveStep, 11, false);
    }
    if (read) return finish(read);
    const bool activeMode = !mDataLogic.IsPassive();
    switch (ReplyCode()) {
    case 125:
    case 150:
        if (!mSizeKnown) {
            mExpectedSize = SizeFromPreliminaryReply(mServerMessage);
            if (mExpectedSize >= 0) *total = mExpectedSize;
        }
        mRetrieveStep = direct ? 13 : 12;
        return std::nullopt;
    case 421:
        ftp_disconnect_dataconn(false);
        if (direct) return finish(kServiceClosing);
        return DataConnectionFailed(mRetrieveStep, 5, kServiceClosing,
                                    IsDataConnectionFailureReply(activeMode, mServerMessage));
    case 450:
        ftp_disconnect_dataconn(false);
        return finish(IsPermissionDeniedReply(mServerType, mServerMessage, name) ? kPermissionDenied
                                                                                   : kTransferRefusedForNow);
    case 550:
        ftp_disconnect_dataconn(false);
        if (IsDataConnectionFailureReply(activeMode, mServerMessage))
            return DataConnectionFailed(mRetrieveStep, 5, DataConnectionError(), true);
        if (IsPermissionDeniedReply(mServerType, mServerMessage, name)) return finish(kPermissionDenied);
        if (findString("system cannot find the file specified", mServerMessage, true, true) >= 0)
            return finish(kNoSuchItem);
        // A 5xx is the server's lasting answer about this file, not a
        // refusal "for the moment": the user reads it with its own words.
        return finish(kUnexpectedReply);
    case 553:
        ftp_disconnect_dataconn(false);
        return finish(findString("Could not create file.", mServerMessage, true, true) >= 0 ? kUnexpectedReply
                                                                                          : kPermissionDenied);
    default:
        ftp_disconnect_dataconn(false);
        if (direct) return finish(kUnexpectedReply);
        return DataConnectionFailed(mRetrieveStep, 5, kUnexpectedReply, false);
    }
}

// The data, straight into the caller's buffer, until the data connection
// ends or the final reply arrives.
FTP::Step FTP::retrieve_data(char* buffer, int64_t room, int64_t* placed, bool* activity)
{
    auto finish = [this](DomainError result) {
        mRetrieveStep = 0;
        return Step(result);
    };
    // A full buffer reads nothing, which must not pass for the end of the
    // data: the rest waits for the caller's next call.
    if (*placed >= room) {
        WakeNow();
        return kDomainErrorInProgress;
    }
    const bool ended = mFileData->Disconnected();
    int64_t n = room - *placed;
    if (const DomainError read = mFileData->Read(buffer + *placed, &n)) return finish(read);
    const uint32_t now = platform::TickCount();
    if (n > 0) {
        *placed += n;
        mReceivedCount += n;
        *activity = true;
        mLastDataTick = now;
    }
    if (n == 0 && ended) {
        ftp_disconnect_dataconn(false);
        mRetrieveStep = 14;
        return std::nullopt;
    }
    // Bytes may still wait in the stream: nothing else would wake us for them.
    if (n > 0) WakeNow();
    // On a protected control connection the replies are read once the data
    // has ended.
    if (mSecurityExchangeDone) return kDomainErrorInProgress;
    const DomainError read = get_reply();
    if (read == kLineNotComplete) return kDomainErrorInProgress;
    if (read) {
        if (mReceivedCount > 0 && !TickPassed(now, mLastDataTick + kControlReadGraceTicks))
            return kDomainErrorInProgress;
        return finish(read);
    }
    const int code = ReplyCode();
    if (IsCompletion(code)) {
        mFinalReplyTick = now;
        mRetrieveStep = 15;
        return std::nullopt;
    }
    ftp_disconnect_dataconn(false);
    return finish(DataFailureReplyError(code));
}

// The final reply is in; the rest of the data drains until the server
// closes, or, for a plain binary file of known size, until it is all here
// and the server has had its time to close.
FTP::Step FTP::retrieve_drain(char* buffer, int64_t room, int64_t* placed, bool* activity, bool binary,
                              bool macBinary)
{
    auto finish = [this](DomainError result) {
        mRetrieveStep = 0;
        return Step(result);
    };
    if (*placed >= room) {
        WakeNow();
        return kDomainErrorInProgress;
    }
    const bool ended = mFileData->Disconnected();
    const int64_t before = *placed;
    int64_t n = room - *placed;
    const DomainError read = mFileData->Read(buffer + *placed, &n);
    const uint32_t now = platform::TickCount();
    if (!read && n > 0) {
        *activity = true;
        *placed += n;
        mReceivedCount += n;
        mFinalReplyTick = now;
    }
    bool done = ended;
    const bool sizeReached = binary && !macBinary && mExpectedSize > 0 && mExpectedSize == mReceivedCount;
    if (!done && sizeReached) {
        const uint32_t limit = mFinalReplyTick + (mServerType == serverType_WindowsNT ? kWindowsNTDrainTicks : kDrainTicks);
        if (TickPassed(now, limit)) {
            done = true;
        } else {
            WakeAt(limit + 1);
        }
    }
    if (read) {
        if (done) return finish(read);
        return kDomainErrorInProgress;
    }
    if (*placed > before) {
        WakeNow();
        return kDomainErrorInProgress;
    }
    if (!done) return kDomainErrorInProgress;
    const DomainError result = FinishRetrieve(ended, binary, macBinary, *placed);
    ftp_disconnect_dataconn(false);
    return result;
}
