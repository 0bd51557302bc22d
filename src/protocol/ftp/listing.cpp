// Folder listings over the listing data connection: ftp_list parses each
// line into a listing entry and falls back from "LIST -al" to "LIST" (and
// from detailed listings to "NLST") as the server's answers show what it
// supports; ftp_verbose_list hands a listing command's raw lines to its
// caller. Both recognise the ways servers report an empty folder, and retry
// a failed data connection in the mode DataConnectionLogic then chooses.
//
// The two share their step numbers: [0] transfer type, [3] a new series,
// [1] the command, [2] the data connection, [4] sending, [5] the reply,
// [7] waiting for the connection, [8] the lines, [9] the final reply,
// [10] the lines after it, [6] the abort after a time-out.
#include "protocol/ftp/ftp.h"

#include "core/exception_logging.h"
#include "core/text_conversion.h"
#include "core/transcript.h"
#include "platform/ticks.h"
#include "prefs/preferences_table.h"
#include "prefs/text_encoding_preferences.h"
#include "protocol/ascii_server_text.h"
#include "protocol/ftp/listing_parser.h"
#include "system/text_utilities.h"
#include "transport/line_stream.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kListingLineSize = 4096;
// A refusal this soon after the data connection was set up is an answer
// to the command, not a data connection that failed.
constexpr uint32_t kPromptRefusalTicks = 1200;
constexpr uint32_t kDrainTicks = 1800;
constexpr uint32_t kWindowsNTDrainTicks = 600;

bool Elapsed(uint32_t since, uint32_t ticks)
{
    return static_cast<int32_t>(platform::TickCount() - (since + ticks)) > 0;
}

bool EndsWith(const char* text, const char* suffix)
{
    const size_t length = std::strlen(text);
    const size_t suffixLength = std::strlen(suffix);
    return length >= suffixLength && std::strcmp(text + length - suffixLength, suffix) == 0;
}

// A listing's lines wait in the transcript while more of them follow at
// once (TranscriptHoldLine); they are written when no line waits any more
// and when the listing ends.
DomainError WrittenWhenEnded(DomainError result)
{
    if (!result.IsInProgress()) TranscriptFlushHeldLines();
    return result;
}

}  // namespace

bool FTP::ftp_unix_paths()
{
    return !mUnixPathsOff && GFTP::ftp_unix_paths();
}

void FTP::StopDetailedListings()
{
    mLongListingsUsable = false;
    mUnixPathsOff = true;
}

DomainError FTP::ftp_list(CodedFFnameList* list)
{
    return WrittenWhenEnded(RunListing(list, nullptr, nullptr));
}

DomainError FTP::ftp_verbose_list(const char* command, char** line)
{
    *line = nullptr;
    return WrittenWhenEnded(RunListing(nullptr, command, line));
}

DomainError FTP::RunListing(CodedFFnameList* list, const char* verboseCommand, char** verboseLine)
{
    if (!mControl || !mListing || !mFileData) return ftp_errors::kConnectionLost;
    const bool verbose = verboseCommand != nullptr;
    auto finish = [this](DomainError result) {
        mListStep = 0;
        return result;
    };
    for (;;) {
        switch (mListStep) {
        case 0: {
            if (!verbose) {
                mPlainList = false;
                mNoEntryYet = true;
            }
            const DomainError result = ftp_set_mode(false, false);
            if (result.IsInProgress()) return result;
            if (result) return finish(result);
            mListStep = 3;
            break;
        }
        case 3:
            mDataLogic.Reset();
            mListStep = 1;
            break;
        case 1:
            if (verbose) {
                strlcpyUTF8(mListingCommand, verboseCommand, sizeof mListingCommand);
                mSentDashAl = false;
            } else if (!mLongListingsUsable) {
                strlcpyUTF8(mListingCommand, "NLST", sizeof mListingCommand);
                mSentDashAl = false;
            } else {
                mSentDashAl = mUnixListingOption &&
                              (mServerType == serverType_UNIX || mServerType == serverType_WindowsNT) && !mPlainList;
                strlcpyUTF8(mListingCommand, mSentDashAl ? "LIST -al" : "LIST", sizeof mListingCommand);
            }
            mListStep = 2;
            break;
        case 2: {
            Step next;
            if (!OpenDataConnection(mListStep, 6, 1, true, false, mListingCommand, &next)) {
                if (next) return *next;
                break;
            }
            mListStep = 4;
            break;
        }
        case 4:
            if (!verbose && mLongListingsUsable && mListingParser->NoUnixLines()) StopDetailedListings();
            if (const DomainError sent = send_cmd_verbatim(mListingCommand, nullptr)) return finish(sent);
            mListStep = 5;
            break;
        case 5:
            if (const Step next = listing_reply()) return *next;
            break;
        case 6:
            if (const Step next = AbortAfterTimeout(mListStep, 1)) return *next;
            break;
        case 7:
            if (mListing->Connected()) {
                mDataLogic.Succeeded();
                mLastLineTick = platform::TickCount();
                mNames.ListingBegins();
                mListingSettings = {mNames.Encoding().value(), LowerCaseVMSNames.Get(), !ShowVMSVersionNumbers.Get()};
                mListStep = 8;
                break;
            }
            if (const Step next = DataConnectionTimeoutCheck(mListStep, 6, true)) return *next;
            break;
        case 8:
            if (const Step next = listing_line(list, verboseLine, false)) return *next;
            break;
        case 9:
            if (const Step next = listing_final_reply(verbose)) return *next;
            break;
        case 10:
            if (const Step next = listing_line(list, verboseLine, true)) return *next;
            break;
        default:
            return finish(ftp_errors::kBadStep);
        }
    }
}

// The reply to the listing command: the data comes, the folder is empty,
// "-al" is not understood, or the data connection failed.
FTP::Step FTP::listing_reply()
{
    using namespace ftp_errors;
    auto finish = [this](DomainError result) {
        mListStep = 0;
        return Step(result);
    };
    const DomainError read = get_reply();
    if (read == kLineNotComplete) return DataConnectionTimeoutCheck(mListStep, 6, true);
    if (read) return finish(read);
    const int code = ReplyCode();
    const bool prompt = !Elapsed(mLastDataConnectionTime, kPromptRefusalTicks);
    if (mSentDashAl && prompt && code >= 400 && code <= 599) {
        ftp_disconnect_dataconn(true);
        mPlainList = true;  // "LIST -al" is not supported
        mListStep = 3;
        return std::nullopt;
    }
    if (code >= 100 && code <= 199) {
        mListStep = 7;
        return std::nullopt;
    }
    ftp_disconnect_dataconn(true);
    if (findString("%RMS-E-FNF, file not found", mServerMessage, false, false) >= 0) return finish({});
    if ((code == 550 || code == 421) && IsDataConnectionFailureReply(!mDataLogic.IsPassive(), mServerMessage))
        return DataConnectionFailed(mListStep, 1, DataConnectionError(), true);
    // A folder the user may not read is not an empty folder.
    if ((code == 550 || code == 501) && IsPermissionDeniedReply(mServerType, mServerMessage, nullptr))
        return finish(kPermissionDenied);
    if (code == 550 && prompt && findString("timeout", mServerMessage, false, false) < 0) return finish({});
    if (code == 501) return finish({});
    return DataConnectionFailed(mListStep, 1, kUnexpectedReply, false);
}

// A server that could not open the folder may still end the listing with
// a success reply ("226 Transfer done (but failed to open directory).");
// the folder is unreadable, not empty.
bool FTP::ReplySaysFolderUnreadable() const
{
    return findString("failed to open directory", mServerMessage, false, false) >= 0;
}

// One line of the listing per call ([8]), or after the final reply the
// lines that are still coming ([10]), which are not kept.
FTP::Step FTP::listing_line(CodedFFnameList* list, char** verboseLine, bool draining)
{
    auto finish = [this](DomainError result) {
        mListStep = 0;
        return Step(result);
    };
    const bool verbose = verboseLine != nullptr;
    const bool closedBefore = mListing->Disconnected();
    char line[kListingLineSize];
    const DomainError read = mListing->Getline(line, sizeof line);
    if (read == kLineNotComplete) {
        TranscriptFlushHeldLines();
        if (!mListing->Disconnected()) {
            if (!draining) {
                if (verbose && !ftp_control_protected()) return verbose_early_reply();
                return kDomainErrorInProgress;
            }
            // The server has answered but keeps the connection open.
            const uint32_t limit = mServerType == serverType_WindowsNT ? kWindowsNTDrainTicks : kDrainTicks;
            if (!Elapsed(mLastLineTick, limit)) {
                WakeAt(mLastLineTick + limit + 1);
                return kDomainErrorInProgress;
            }
            if (!verbose) {
                const uint32_t waited = (platform::TickCount() - mLastLineTick) / 60;
                if (mServerType == serverType_WindowsNT)
                    tprintf("Timeout: waited %d sec for Windows NT server reply, dropping data conn\n", int(waited));
                else
                    tprintf("Timeout: waited %d sec for server reply, dropping data conn\n", int(waited));
            }
        }
        ftp_disconnect_dataconn(true);
        if (!draining) {
            mListStep = 9;
            return std::nullopt;
        }
        if (verbose) return finish({});
        return listing_complete();
    }
    if (read && read != kLineTooLong) return finish(read);
    if (read == kLineTooLong && !verbose) {
        // Only a name far longer than an entry holds makes such a line; the
        // cut line would name another item.
        tprintf("Left out a listing line longer than %d bytes: %.100s...\n", int(kListingLineSize - 1), line);
        WakeNow();
        return kDomainErrorInProgress;
    }
    // One line per call: more may wait in the line buffer.
    WakeNow();
    if (line[0] == 0) return kDomainErrorInProgress;
    if (draining) mLastLineTick = platform::TickCount();
    try {
        // ASCII in an encoding that keeps it is its own text and its own
        // names.
        const uint32_t encoding = mListingSettings.encoding;
        const std::string_view bytes(line);
        const bool unconverted = IsUnconvertedASCII(bytes, encoding);
        const std::string converted = unconverted ? std::string() : mNames.TextFromServer(bytes);
        if (verbose) {
            std::string text(unconverted ? bytes.substr(0, kListingLineSize - 1)
                                         : std::string_view(converted).substr(0, kListingLineSize - 1));
            TranscriptHoldLine(text.c_str());
            text += '\n';
            *verboseLine = static_cast<char*>(std::malloc(text.size() + 1));
            if (*verboseLine == nullptr) return finish(DomainError{kErrorDomainMacOS, -108});
            std::memcpy(*verboseLine, text.c_str(), text.size() + 1);
            return kDomainErrorInProgress;
        }
        if (unconverted)
            TranscriptHoldLine(bytes);
        else
            TranscriptHoldLine(converted.c_str());
        if (!draining && mSentDashAl && mNoEntryYet && closedBefore && std::strlen(line) >= 14 &&
            EndsWith(line, "-al not found"))
            return kDomainErrorInProgress;
        CodedFFname& entry = mListingEntry;
        // A name within an unconverted line is unconverted too.
        mListingParser->ParseText(entry, line, mLongListingsUsable, mNoEntryYet, encoding,
                                  mListingSettings.lowerCaseVMSNames, mListingSettings.stripVMSVersions, false, false,
                                  [this, encoding, unconverted](std::string_view name) {
                                      return unconverted || IsUnconvertedASCII(name, encoding)
                                                 ? std::string(name)
                                                 : mNames.NameFromServer(name);
                                  });
        if (const std::string& refused = mListingParser->TooLongName(); !refused.empty()) {
            tprintf("Left out \"%.100s...\": its name of %d bytes is longer than %d\n", refused.c_str(),
                    int(refused.size()), int(kCodedNameSize - 1));
        }
        if (draining) {
            mNoEntryYet = false;
            return kDomainErrorInProgress;
        }
        if (entry.name[0] != 0) {
            list->Append(entry);
            if (mSentDashAl)
                mDashAlWorked = true;
            else if (mPlainList)
                mUnixListingOption = false;  // "-al" is not tried again on this connection
            mNoEntryYet = false;
        }
        return kDomainErrorInProgress;
    } catch (...) {
        const DomainError failure = DomainErrorFromCurrentException();
        ftp_reset();
        return finish(failure);
    }
}

// ftp_verbose_list, while the data connection is open with no line
// waiting: a final reply that comes before the data has ended.
FTP::Step FTP::verbose_early_reply()
{
    auto finish = [this](DomainError result) {
        mListStep = 0;
        return Step(result);
    };
    const DomainError read = get_reply();
    if (read == kLineNotComplete) return kDomainErrorInProgress;
    if (read) return finish(read);
    const int code = ReplyCode();
    if (code >= 200 && code <= 299 && ReplySaysFolderUnreadable()) {
        ftp_disconnect_dataconn(true);
        return finish(ftp_errors::kPermissionDenied);
    }
    if (code >= 200 && code <= 299) {
        mLastLineTick = platform::TickCount();
        mListStep = 10;
        return std::nullopt;
    }
    ftp_disconnect_dataconn(true);
    return finish(DataFailureReplyError(code));
}

FTP::Step FTP::listing_final_reply(bool verbose)
{
    using namespace ftp_errors;
    auto finish = [this](DomainError result) {
        mListStep = 0;
        return Step(result);
    };
    StartReplyClockAfterData();
    const DomainError read = get_reply();
    if (read == kLineNotComplete) return kDomainErrorInProgress;
    if (read) return finish(read);
    const int code = ReplyCode();
    if (code >= 200 && code <= 299 && ReplySaysFolderUnreadable()) return finish(kPermissionDenied);
    if (code >= 200 && code <= 299) return verbose ? finish({}) : listing_complete();
    if (verbose || code == 425 || code == 426 || code == 451) return finish(DataFailureReplyError(code));
    if (code == 450) {
        if (mSentDashAl && mNoEntryYet && findString("-al: No such file or directory", mServerMessage, false, false) >= 0) {
            mPlainList = true;
            mListStep = 3;
            return std::nullopt;
        }
        return finish(kUnexpectedReply);
    }
    if (code == 550) {
        ftp_disconnect_dataconn(true);
        mLastLineTick = platform::TickCount();
        mListStep = 10;
        return std::nullopt;
    }
    return finish(kUnexpectedReply);
}

// The listing has ended: it stands, it must be read again in another
// style, or "LIST -al" gave nothing and plain "LIST" is asked.
FTP::Step FTP::listing_complete()
{
    if (mLongListingsUsable && mListingParser->NoUnixLines()) {
        StopDetailedListings();
        mListStep = 0;
        return ftp_errors::kLongListingRefused;
    }
    if (!mSentDashAl || mDashAlWorked || !mNoEntryYet) {
        mListStep = 0;
        return DomainError();
    }
    mPlainList = true;
    mListStep = 3;
    return std::nullopt;
}
