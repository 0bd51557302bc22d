// Stopping a transfer ("ABOR" after the Telnet interrupt, then every reply
// still owed read off the control connection), and the transfer command of
// one side of a server-to-server copy, whose data flows between the two
// servers.
#include "protocol/ftp/ftp.h"

#include "core/exception_logging.h"
#include "core/text_conversion.h"
#include "core/transcript.h"
#include "platform/ticks.h"
#include "system/text_utilities.h"
#include "transport/line_stream.h"

#include <string>

namespace {

// How long the server has to answer each reply of an abort.
constexpr uint32_t kAbortReplyTicks = 900;

}  // namespace

// Works as a step machine kept in mAbortStep: step 0 releases the data streams and interrupts,
// step 1 sends "ABOR", step 2 reads replies. While the result is kDomainErrorInProgress the caller
// calls again, and step 2 takes up the reply it was waiting for. Errors leave through finish,
// which puts the step back to 0 so that a later abort starts from the beginning.
DomainError FTP::ftp_abort()
{
    if (!mControl || !mListing || !mFileData) return ftp_errors::kConnectionLost;
    auto finish = [this](DomainError result) {
        mAbortStep = 0;
        return result;
    };
    for (;;) {
        switch (mAbortStep) {
        case 0:
            mListing->Release();
            mFileData->Release();
            mAbortTick = platform::TickCount();
            // The urgent byte would break a TLS record stream.
            if (!ftp_control_protected()) {
                if (const DomainError interrupted = mControl->Interrupt()) return finish(interrupted);
            }
            mAbortStep = 1;
            break;
        case 1:
            if (const DomainError sent = send_cmd_verbatim("ABOR", nullptr)) return finish(sent);
            mAbortStep = 2;
            break;
        case 2: {
            const uint32_t now = platform::TickCount();
            tprintf("FTP::ftp_abort() FTP_ABOR_SENT_CMD TickCount() = %ld reply_received = %ld TickCount() - "
                    "reply_received = %ld\n",
                    static_cast<long>(now), static_cast<long>(mAbortTick), static_cast<long>(now - mAbortTick));
            const DomainError read = get_reply();
            if (read == kLineNotComplete) {
                // The signed difference keeps this test right when the tick counter wraps. With
                // mAbortTick at 0xFFFFFF00 the limit wraps to 0x284; at tick 0x100 the difference
                // is negative, so the wait goes on.
                if (static_cast<int32_t>(now - (mAbortTick + kAbortReplyTicks)) <= 0) {
                    WakeAt(mAbortTick + kAbortReplyTicks);
                    return kDomainErrorInProgress;
                }
                return finish(ftp_errors::kConnectionLost);
            }
            if (read) return finish(read);
            // A reply restarts the allowance, so the limit applies to the gap before the next
            // reply and not to the abort as a whole.
            mAbortTick = now;
            if (mRepliesOutstanding > 0) {
                // The aborted command's reply and the reply to "ABOR" both
                // come; the second may already wait in the line buffer.
                WakeAt(now + kAbortReplyTicks);
                WakeNow();
                return kDomainErrorInProgress;
            }
            // Reached once no reply is owed any more. Before that, a leftover reply would be taken
            // for the answer to the next command sent.
            ResetOperationSteps();
            ftp_disconnect_dataconn(false);
            ftp_disconnect_dataconn(true);
            return {};
        }
        default:
            return finish(ftp_errors::kBadStep);
        }
    }
}

// Step 0 sends the command, step 1 reads the preliminary reply and step 2 the completion reply;
// mXferStep holds the place between calls. The name is made into a std::string and so must not be
// null, even with storeUnique. nameBuffer may be null when the caller has no use for the server's
// closing message.
DomainError FTP::ftp_xfer(bool retrieve, const char* name, bool storeUnique, char* nameBuffer, size_t nameSize)
{
    using namespace ftp_errors;
    auto finish = [this](DomainError result) {
        mXferStep = 0;
        return result;
    };
    for (;;) {
        switch (mXferStep) {
        case 0: {
            const std::string argument = name;
            const char* command = retrieve ? "RETR " : storeUnique ? "STOU " : "STOR ";
            if (const DomainError sent = send_cmd_converted(command, &argument)) return finish(sent);
            mXferStep = 1;
            break;
        }
        case 1: {
            const DomainError read = get_reply();
            if (read == kLineNotComplete) return kDomainErrorInProgress;
            if (read) return finish(read);
            // The server must announce the transfer with 125 or 150 first. A completion reply such
            // as 226 arriving here ends in the default case as unexpected.
            switch (ReplyCode()) {
            case 125:
            case 150: mXferStep = 2; break;
            case 421: return finish(kServiceClosing);
            case 450:
            case 452: return finish(kTransferRefusedForNow);
            case 532: return finish(kPermissionDenied);
            case 552: return finish(kCannotStore);
            // The code alone does not settle a 553: with this text in the message it counts as an
            // unexpected reply, otherwise as a refusal of permission.
            case 553:
                return finish(findString("Could not create file.", mServerMessage, true, true) >= 0 ? kUnexpectedReply
                                                                                                  : kPermissionDenied);
            default: return finish(kUnexpectedReply);
            }
            break;
        }
        case 2: {
            const DomainError read = get_reply();
            if (read == kLineNotComplete) return kDomainErrorInProgress;
            if (read) return finish(read);
            const int code = ReplyCode();
            if (code >= 200 && code <= 299) {
                // This fixed message names no file, so nameBuffer is left as the caller set it and
                // the transfer still succeeds.
                if (std::string(mServerMessage) == "File receive OK." || nameBuffer == nullptr || nameSize == 0)
                    return finish({});
                strlcpyLineUTF8(nameBuffer, mServerMessage, nameSize);  // text already (get_reply read it)
                return finish({});
            }
            switch (code) {
            case 421: return finish(kServiceClosing);
            case 450:
            case 452: return finish(kTransferRefusedForNow);
            case 552: return finish(kCannotStore);
            default: return finish(kUnexpectedReply);
            }
        }
        default:
            return finish(kBadStep);
        }
    }
}
