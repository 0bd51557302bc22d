// Uploads: ftp_store_setup has the server accept "STOR" or "STOU" (after
// "SIZE" and "REST" when an interrupted upload resumes) over a new data
// connection; ftp_store then takes the file's bytes call by call, ends the
// data with a graceful close, reads the final reply, learns the name a
// unique store was given, and sets and reads back the stored file's
// permissions and date.
#include "protocol/ftp/ftp.h"

#include "core/dates1904.h"
#include "core/exception_logging.h"
#include "core/text_conversion.h"
#include "core/transcript.h"
#include "system/text_utilities.h"
#include "transport/line_stream.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

// The answer to argument combinations that ftp_store_setup turns down before it touches the
// connection.
constexpr DomainError kParameterError{kErrorDomainMacOS, -50};

// The comparison is unsigned, so a coded mode, negative as an int32_t, passes: 0xFFFFF1A4
// (rw-r--r--) is valid, while a bare 0x1A4 or the 0 that stands for "none" is not.
bool ValidMode(int32_t mode)
{
    return static_cast<uint32_t>(mode) >= kCodedPermissionsValid;
}

// Other 2xx codes do not count: store_data ends the upload with kUnexpectedReply for them.
bool IsCompletion(int code)
{
    return code == 200 || code == 226 || code == 250;
}

// The unique name a final reply names, in the server's encoding: after
// "(unique file name:", else the last part of a quoted path, else the name
// characters the line starts with.
std::string UniqueNameInReply(const std::string& line)
{
    // "Done (unique file name:a.txt.1)" gives "a.txt.1". Without the closing parenthesis the rest
    // of the line is taken.
    const std::string marker = "(unique file name:";
    const size_t at = line.find(marker);
    if (at != std::string::npos) {
        const size_t start = at + marker.size();
        const size_t end = line.find(')', start);
        return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    char quoted[GFTP::kServerMessageSize] = {};
    if (extractQuoted(line.c_str(), quoted, sizeof quoted)) {
        // A quoted "/pub/a.txt.1" gives "a.txt.1"; a quoted name without a slash is returned
        // whole.
        const char* slash = std::strrchr(quoted, '/');
        return slash ? slash + 1 : quoted;
    }
    size_t length = 0;
    while (length < line.size() &&
           (std::isdigit(static_cast<unsigned char>(line[length])) || std::strchr("-._", line[length]) != nullptr))
        ++length;
    return line.substr(0, length);
}

}  // namespace

bool FTP::ftp_can_send()
{
    return mFileData && mFileData->CanWrite();
}

char* FTP::ftp_store_space(int64_t count)
{
    // Only while the file's bytes flow: the later steps write commands.
    if (!mFileData || mStoreStep != 0 || mEndSignalled) return nullptr;
    return static_cast<char*>(mFileData->WriteSpace(count));
}

// store_data waits for this to reach 0 before it looks for the final reply.
int64_t FTP::ftp_bytes_unsent()
{
    return mFileData ? mFileData->WriteBufferSize() : 0;
}

// Each pass of the loop runs the step in mStoreSetupStep: transfer mode (0), the server's size
// (1), start of the series of attempts (2), the command text (3), data connection (4), "REST" and
// its reply (5, 6), the store command and its reply (7, 8), abort after a time-out (9), wait for
// the data connection (10). A return in progress keeps the step, so the next call continues there;
// finish sets it back to 0. Retries re-enter at step 4.
DomainError FTP::ftp_store_setup(const char* name, bool binary, bool macBinary, bool storeUnique, bool resume,
                                 int64_t localSize, int64_t* offset)
{
    using namespace ftp_errors;
    // Resuming continues a file known by its name, whereas with "STOU" the server picks a new one.
    if (storeUnique && resume) {
        tprintf("ftp_store_setup(store_unique = %d resume_upload = %d) returns -50\n", 1, 1);
        mStoreSetupStep = 0;
        return kParameterError;
    }
    // The size on the server is used as an offset into the local file, which holds only when the
    // bytes are sent unconverted.
    if (resume && (!binary || macBinary)) {
        // Only binary uploads without MacBinary can resume.
        tprintf("ftp_store_setup(binary = %d macbinary = %d resume_upload = %d) returns -50\n", int(binary),
                int(macBinary), 1);
        mStoreSetupStep = 0;
        return kParameterError;
    }
    if (!mControl || !mFileData) return kConnectionLost;
    auto finish = [this](DomainError result) {
        mStoreSetupStep = 0;
        return result;
    };
    for (;;) {
        switch (mStoreSetupStep) {
        case 0: {
            // While ftp_set_mode is in progress this step runs again from the top, so these
            // assignments must stay repeatable.
            mUploadOffset = 0;
            *offset = 0;
            mPreliminaryName[0] = 0;
            strlcpyUTF8(mStoredName, name, sizeof mStoredName);
            mRecordedPermissions = 0;
            mRecordedDate = 0;
            mUniqueStore = storeUnique;
            // A plain store keeps the name it was given; a unique one is known only once a reply
            // has told it.
            mStoredNameKnown = !storeUnique;
            const DomainError result = ftp_set_mode(binary, macBinary);
            if (result.IsInProgress()) return result;
            if (result) return finish(result);
            mStoreSetupStep = resume ? 1 : 2;
            break;
        }
        // With a local file of 1000 bytes, 400 on the server resumes at 400, 1500 starts over at
        // 0, and exactly 1000 fails because nothing is left to send. If the size cannot be had,
        // the whole file is sent.
        case 1: {
            int64_t size = 0;
            const DomainError result = ftp_size(name, &size);
            if (result.IsInProgress()) return result;
            mUploadOffset = 0;
            if (!result) {
                if (size == localSize) return finish(kUploadSetupFailed);
                // A server copy longer than the local file is no part of it:
                // the whole file replaces it. (A size below 0 is unknown.)
                if (localSize >= 0 && size > localSize)
                    tprintf("The server's copy (%lld bytes) is longer than the file; sending all of it\n",
                            static_cast<long long>(size));
                else
                    mUploadOffset = size;
            }
            *offset = mUploadOffset;
            mStoreSetupStep = 2;
            break;
        }
        case 2:
            // The passive-mode command sent with the last upload's
            // follow-ups serves this upload when it is the one announced
            // (any command since took it back).
            if (!mStorePassiveAheadFor.empty() && mStorePassiveAheadFor == name && !resume) {
                mStorePassiveAheadFor.clear();
            } else {
                TakeBackStorePassiveAhead();
                // Retries go back to step 4, past this reset, so that mDataLogic still knows the
                // failed attempts of this upload when it decides on another.
                mDataLogic.Reset();
            }
            mStoreSetupStep = 3;
            break;
        case 3:
            // The text is kept in a member because step 4 can run again in later calls and on
            // retries, without passing here.
            if (const DomainError built = build_cmd_converted(storeUnique ? "STOU " : "STOR ", name, mCommandBuffer,
                                                              sizeof mCommandBuffer))
                return finish(built);
            mStoreSetupStep = 4;
            break;
        case 4: {
            Step next;
            // On false, a value in next is the result to return. An empty next means that the step
            // has already been moved, to 9 for the abort or to 4 for another attempt, and the loop
            // goes on from there.
            if (!OpenDataConnection(mStoreSetupStep, 9, 4, false, true, mCommandBuffer, &next)) {
                if (next) return *next;
                break;
            }
            // "REST" is sent only for an offset of at least 1. Setting mUploadOffset to 0 is
            // therefore enough to turn a later attempt into an upload of the whole file.
            mStoreSetupStep = resume && mUploadOffset >= 1 ? 5 : 7;
            break;
        }
        case 5: {
            const std::string digits = std::to_string(static_cast<uint64_t>(mUploadOffset));
            if (const DomainError sent = send_cmd_verbatim("REST ", digits.c_str())) return finish(sent);
            mStoreSetupStep = 6;
            break;
        }
        case 6: {
            const DomainError read = get_reply();
            if (read == kLineNotComplete) return kDomainErrorInProgress;
            if (read) return finish(read);
            // The caller's offset is cleared along with the member, since it tells the caller
            // where in the file to begin.
            if (ReplyCode() == 502) {
                // The server cannot restart: the whole file is sent.
                mUploadOffset = 0;
                *offset = 0;
            } else if (ReplyCode() != 350) {
                // The data connection was set up before "REST", so it has to be closed when the
                // upload ends here.
                ftp_disconnect_dataconn(false);
                return finish(ReplyCode() == 421 ? kServiceClosing : kUnexpectedReply);
            }
            mStoreSetupStep = 7;
            break;
        }
        case 7: {
            const std::string argument = name;
            if (const DomainError sent = send_cmd_converted(storeUnique ? "STOU " : "STOR ", &argument))
                return finish(sent);
            mStoreSetupStep = 8;
            break;
        }
        case 8:
            // A value is the result of this call; an empty Step means that store_reply has chosen
            // the next step.
            if (const Step next = store_reply(resume, offset)) return *next;
            break;
        case 9:
            if (const Step next = AbortAfterTimeout(mStoreSetupStep, 4)) return *next;
            break;
        case 10:
            // The server has agreed to take the data, but the data connection itself may not be up
            // yet.
            if (mFileData->Connected()) {
                // Cleared before the first ftp_store, because ftp_store_space lends no room and
                // store_data writes no separate empty end once it is set.
                mEndSignalled = false;
                mDataLogic.Succeeded();
                return finish({});
            }
            if (const DomainError failed = mFileData->Result()) {
                // The text still belongs to the reply that accepted the upload; left in place, it
                // would be recorded as the explanation of this failure.
                mServerMessage[0] = 0;
                if (const Step next = DataConnectionFailed(mStoreSetupStep, 4, failed, false)) return *next;
                break;
            }
            if (const Step next = DataConnectionTimeoutCheck(mStoreSetupStep, 9, false)) return *next;
            break;
        default:
            return finish(kBadStep);
        }
    }
}

// The reply to "STOR" or "STOU": the server takes the data (and may name
// the unique file), the upload cannot restart, or it is refused.
FTP::Step FTP::store_reply(bool resume, int64_t* offset)
{
    using namespace ftp_errors;
    auto finish = [this](DomainError result) {
        mStoreSetupStep = 0;
        return Step(result);
    };
    const DomainError read = get_reply();
    // Until the reply is there, the time-out of the data connection keeps running; once it
    // expires, step 9 aborts the attempt.
    if (read == kLineNotComplete) return DataConnectionTimeoutCheck(mStoreSetupStep, 9, false);
    if (read) return finish(read);
    const bool activeMode = !mDataLogic.IsPassive();
    switch (ReplyCode()) {
    case 125:
    case 150:
        if (mUniqueStore) {
            // "FILE: a.txt.1" sets both names to "a.txt.1". A filled mPreliminaryName later makes
            // TakeUniqueName leave the final reply unread.
            if (const char* file = std::strstr(mServerMessage, "FILE: ")) {
                // The reply is text already (get_reply read it).
                strlcpyLineUTF8(mPreliminaryName, file + 6, sizeof mPreliminaryName);
                strlcpyUTF8(mStoredName, mPreliminaryName, sizeof mStoredName);
                mStoredNameKnown = mStoredName[0] != 0;
            }
        }
        mStoreSetupStep = 10;
        return std::nullopt;
    case 421:
        return DataConnectionFailed(mStoreSetupStep, 4, kServiceClosing,
                                    IsDataConnectionFailureReply(activeMode, mServerMessage));
    case 450:
    case 452:
        return finish(kTransferRefusedForNow);
    case 451:
        // The server refuses to restart, so both offsets go to 0 and step 4 then skips "REST".
        if (resume && findString("Append/Restart not permitted", mServerMessage, false, false) >= 0) {
            mUploadOffset = 0;
            *offset = 0;
            ftp_disconnect_dataconn(false);
            mStoreSetupStep = 4;  // a new data connection, and the store command without "REST"
            return std::nullopt;
        }
        return DataConnectionFailed(mStoreSetupStep, 4, kUnexpectedReply, false);
    case 532:
        return finish(kPermissionDenied);
    case 550:
        // Only a text that blames the data connection leads to the retry decision; otherwise 550
        // is a refusal of the file and final.
        if (IsDataConnectionFailureReply(activeMode, mServerMessage))
            return DataConnectionFailed(mStoreSetupStep, 4, DataConnectionError(), true);
        return finish(kTransferRefusedForNow);
    case 552:
        return finish(kCannotStore);
    case 553:
        if (resume &&
            findString("Sorry, you can only append to (RESTart at the end of) this file.", mServerMessage, false,
                       false) >= 0) {
            // The offset sent was not the end of the server's file, so the size has to be asked
            // for again.
            ftp_disconnect_dataconn(false);
            mStoreSetupStep = 1;  // the size again, and "REST" from it
            return std::nullopt;
        }
        if (findString("Filename (accept)", mServerMessage, false, false) >= 0) return finish(kUploadSetupFailed2);
        return finish(findString("Could not create file.", mServerMessage, true, true) >= 0 ? kUnexpectedReply
                                                                                          : kPermissionDenied);
    default:
        return DataConnectionFailed(mStoreSetupStep, 4, kUnexpectedReply, false);
    }
}

// Step 0 carries the data and the final reply, steps 1 and 2 set permissions and date, and step 3
// reads both back. By step 1 the file is stored, so a failure in the later steps does not fail the
// upload; it only leaves the value unrecorded.
DomainError FTP::ftp_store(const char* data, int64_t count, int32_t mode, bool eof, char* nameBuffer, int nameSize,
                           int32_t* permissions, int64_t date, int64_t* outDate)
{
    using namespace ftp_errors;
    // The outputs are filled before anything can return, so they are defined even for a call that
    // fails or is in progress: an empty name, permissions 0 when none are recorded, and the
    // current time when no date is.
    if (nameBuffer && nameSize > 0) nameBuffer[0] = 0;
    if (permissions) *permissions = ValidMode(mRecordedPermissions) ? mRecordedPermissions : 0;
    if (outDate) *outDate = mRecordedDate != 0 ? mRecordedDate : CurrentMacSeconds();
    if (!mControl || !mFileData) return kConnectionLost;
    auto finish = [this](DomainError result) {
        mStoreStep = 0;
        return result;
    };
    for (;;) {
        switch (mStoreStep) {
        case 0:
            if (const Step next = store_data(data, count, eof)) {
                if (*next == DomainError() && mStoredNameKnown && mUniqueStore) ReportUniqueName(nameBuffer, nameSize);
                return *next;
            }
            // This happens once per upload, on the way from step 0 to step 1; the steps below
            // still call the ordinary operations and take their results.
            if (mStoreStep == 1) SendFollowUpsAtOnce(mode, date);
            break;
        case 1:
            if (ValidMode(mode)) {
                const DomainError result = ftp_chmod(mStoredName, mode);
                if (result.IsInProgress()) return result;
                if (!result) {
                    mRecordedPermissions = mode;
                    if (permissions) *permissions = mode;
                }
            }
            mStoreStep = 2;
            break;
        case 2:
            if (date != 0) {
                const DomainError result = ftp_set_modtime(mStoredName, date);
                if (result.IsInProgress()) return result;
                if (!result) {
                    mRecordedDate = date;
                    if (outDate) *outDate = date;
                }
            }
            mStoreStep = 3;
            break;
        case 3: {
            CodedFFname entry;
            const DomainError result = ftp_mlst(mStoredName, &entry);
            if (result.IsInProgress()) return result;
            if (!result) {
                // A date that step 2 has set wins over the listed one, while valid permissions
                // from the server replace those recorded in step 1.
                if (entry.ldate != 0 && mRecordedDate == 0) {
                    mRecordedDate = entry.ldate;
                    if (outDate) *outDate = entry.ldate;
                }
                if (entry.HasValidPermissions()) {
                    mRecordedPermissions = static_cast<int32_t>(entry.permissions);
                    if (permissions) *permissions = mRecordedPermissions;
                }
            }
            if (mUniqueStore) ReportUniqueName(nameBuffer, nameSize);
            return finish({});
        }
        default:
            return finish(kBadStep);
        }
    }
}

// The bytes of this call, the end of the data, and the final reply.
FTP::Step FTP::store_data(const char* data, int64_t count, bool eof)
{
    using namespace ftp_errors;
    // An empty Step tells ftp_store to go on with step 1; a value is the result of its call.
    auto finish = [this](DomainError result) {
        mStoreStep = 0;
        return Step(result);
    };
    DomainError writeResult;
    // flowing means that more bytes are expected and the call ends in progress; passEndOn means
    // that the data connection is to be closed. Without bytes and without eof, the call only
    // checks the connection for a failure.
    bool flowing = false;
    bool passEndOn = false;
    if (count != 0 || (eof && !mEndSignalled && mSecurityExchangeDone)) {
        // On a protected connection even an empty end goes through Write, so
        // that the security layer ends its stream before the close.
        bool closing = eof || mFileData->Disconnected();
        writeResult = mFileData->Write(data, count);
        // A failed write ends the data too, but its error is held back so that the server's own
        // reply, if it is already there, can give the more exact reason.
        if (writeResult) closing = true;
        if (closing) {
            mEndSignalled = true;
            passEndOn = true;
        } else {
            flowing = true;
        }
    } else if (eof) {
        passEndOn = true;
    } else {
        flowing = true;
    }
    // Later calls with eof come through here again until the connection reports that it is
    // disconnected.
    if (passEndOn && !mFileData->Disconnected()) ftp_disconnect_dataconn(false);
    if (const DomainError failed = mFileData->Result()) return finish(failed);
    if (flowing) return kDomainErrorInProgress;
    // The final reply comes once the server has every byte.
    if (ftp_bytes_unsent() != 0) return kDomainErrorInProgress;
    StartReplyClockAfterData();
    const DomainError read = get_reply();
    if (read == kLineNotComplete) {
        if (writeResult) return finish(writeResult);
        return kDomainErrorInProgress;
    }
    if (read) return finish(read);
    const int code = ReplyCode();
    if (IsCompletion(code)) {
        if (mUniqueStore) {
            // The name is taken before step 1, because permissions, date and read-back all address
            // mStoredName.
            if (const DomainError named = TakeUniqueName()) return finish(named);
        }
        if (writeResult) return finish(writeResult);
        // mStoredName still holds the requested name here, which may belong to another file on the
        // server; the follow-ups would change that one.
        if (!mStoredNameKnown) {
            tprintf("The server did not name the unique file; its permissions and date are left as they are\n");
            return finish({});
        }
        mStoreStep = 1;
        return std::nullopt;
    }
    // Another preliminary reply; the final one is still to come.
    if (code == 150) return kDomainErrorInProgress;
    // Unlike in store_reply, no failure is retried here, since the bytes of earlier calls are not
    // kept.
    switch (code) {
    case 421: return finish(kServiceClosing);
    case 450:
    case 452: return finish(kTransferRefusedForNow);
    case 552: return finish(kCannotStore);
    default: return finish(kUnexpectedReply);
    }
}

DomainError FTP::TakeUniqueName()
{
    if (mPreliminaryName[0] != 0) return {};  // the stored name already holds it
    char first[kServerMessageSize] = {};
    strlcpyLineUTF8(first, mServerMessage, sizeof first);
    const std::string line = first;
    // These texts name no file, so mStoredNameKnown stays false and store_data skips the
    // follow-ups.
    if (line == "File receive OK." || line == "Transfer completed." || line == "Transfer complete.") return {};
    const std::string name = UniqueNameInReply(line);  // text already (get_reply read it)
    if (!name.empty()) {
        strlcpyUTF8(mStoredName, name.c_str(), sizeof mStoredName);
        mStoredNameKnown = true;
    }
    return {};
}

// ftp_store has already emptied the buffer, so a name that is not known reaches the caller as an
// empty string.
void FTP::ReportUniqueName(char* nameBuffer, int nameSize) const
{
    if (nameBuffer && nameSize > 0 && mStoredNameKnown) strlcpyUTF8(nameBuffer, mStoredName, static_cast<size_t>(nameSize));
}
