// The commands on single items and on the transfer settings: delete,
// rename, make and remove folders, sizes and dates, setting dates and
// permissions, one item's facts, the transfer type and MacBinary mode, and
// a Windows server's listing style.
#include "protocol/ftp/ftp.h"

#include "core/text_conversion.h"
#include "prefs/preferences_table.h"
#include "prefs/text_encoding_preferences.h"
#include "protocol/ftp/listing_parser.h"
#include "system/date_text.h"
#include "system/number_text.h"
#include "system/text_utilities.h"
#include "transport/line_stream.h"

#include <cstring>
#include <optional>
#include <strings.h>
#include <utility>

namespace {

bool Positive(int code)
{
    return code >= 200 && code <= 299;
}

// 1 January 1971 00:00:01: an earlier modification date is not believed.
constexpr int64_t kEarliestBelievedDate = 2114380801;
// After this many items (or calls) for which every form failed, the
// commands are no longer tried.
constexpr int32_t kFailuresBeforeGivingUp = 5;
constexpr size_t kFactLineSize = 512;
// The date-setting commands, one per form.
const char* const kDateCommands[] = {"MFMT ", "MDTM ", "SITE UTIME ", "SITE UTIME ", "SITE UTIME "};
// Must equal the number of entries in kDateCommands, since ftp_set_modtime uses it as the modulus
// for its index.
constexpr int16_t kDateForms = 5;

bool ValidMode(int32_t mode)
{
    return static_cast<uint32_t>(mode) >= kCodedPermissionsValid;
}

// "SITE CHMOD" with the mode's digits and its trailing blank. Three digits
// are what every server takes; a set-id or sticky bit needs the fourth,
// which servers that know it read as chmod does, so that a change of other
// bits does not clear it.
std::string ChmodCommand(int32_t mode)
{
    // 0644 gives "SITE CHMOD 644 "; 04755 has a bit in 07000 and gives "SITE CHMOD 4755 ".
    char command[32] = {};
    if ((mode & 07000) != 0) {
        std::snprintf(command, sizeof command, "SITE CHMOD %u%u%u%u ", (mode >> 9) & 7u, (mode >> 6) & 7u,
                      (mode >> 3) & 7u, mode & 7u);
    } else {
        std::snprintf(command, sizeof command, "SITE CHMOD %u%u%u ", (mode >> 6) & 7u, (mode >> 3) & 7u, mode & 7u);
    }
    return command;
}

}  // namespace

// Sends a command once and then polls for its reply. Step 0 means nothing is awaited, step 1 that
// the command is out, so a caller told "in progress" calls again with the same step and only
// reads. An empty result means that a reply arrived, not that the server agreed: callers must
// still judge mReplyCode. SendFollowUpsAtOnce sets steps to 1 itself for commands it has already
// sent.
DomainError FTP::Exchange(int16_t& step, const char* command, const std::string* argument)
{
    if (step == 0) {
        const DomainError sent = argument ? send_cmd_converted(command, argument) : send_cmd_verbatim(command, nullptr);
        if (sent) return sent;
        step = 1;
    }
    const DomainError read = get_reply();
    if (read == kLineNotComplete) return kDomainErrorInProgress;
    // Cleared on a read error too, so the next call starts with a fresh command.
    step = 0;
    return read;
}

// 501 and 550 cover both a missing item and a forbidden one, so the text decides. The name is
// passed along so that a file called "Permission" is not mistaken for a denial.
DomainError FTP::ItemRefusal(const char* name) const
{
    using namespace ftp_errors;
    if (mReplyCode == 421) return kServiceClosing;
    if (mReplyCode == 501 || mReplyCode == 550)
        return IsPermissionDeniedReply(mServerType, mServerMessage, name) ? kPermissionDenied : kNoSuchItem;
    return kUnexpectedReply;
}

DomainError FTP::ftp_delete(const char* name)
{
    const std::string argument = name;
    const DomainError reply = Exchange(mDeleteStep, "DELE ", &argument);
    if (reply.IsInProgress() || reply) return reply;
    return Positive(mReplyCode) ? DomainError() : ItemRefusal(name);
}

DomainError FTP::ftp_rename(const char* oldName, const char* newName)
{
    // The stage outlives a call that returns "in progress". Both commands share mRenameStep, which
    // Exchange has set back to 0 by the time RNTO is due.
    if (mRenameStage == 0) {
        const std::string argument = oldName;
        const DomainError reply = Exchange(mRenameStep, "RNFR ", &argument);
        if (reply.IsInProgress() || reply) return reply;
        // 350 is the server's request for the second half of the rename; even a 2xx reply here is
        // unexpected.
        if (mReplyCode != 350) return mReplyCode == 501 || mReplyCode == 550 || mReplyCode == 421
                                          ? ItemRefusal(oldName)
                                          : ftp_errors::kUnexpectedReply;
        mRenameStage = 1;
    }
    const std::string argument = newName;
    const DomainError reply = Exchange(mRenameStep, "RNTO ", &argument);
    if (reply.IsInProgress()) return reply;
    // Reset before the error is looked at, so that a failed rename does not make the next one
    // start at RNTO.
    mRenameStage = 0;
    if (reply) return reply;
    return Positive(mReplyCode) ? DomainError() : ItemRefusal(newName);
}

DomainError FTP::ftp_mkdir(const char* name, int32_t* mode)
{
    // Stage 0 creates the folder, stage 1 asks for its permissions. Without the stage, a call
    // repeated while the facts are awaited would create the folder again.
    if (mMkdirStage == 0) {
        *mode = 0;
        const std::string argument = name;
        const DomainError reply = Exchange(mMkdirStep, mUseXMKD ? "XMKD " : "MKD ", &argument);
        if (reply.IsInProgress() || reply) return reply;
        if (mReplyCode == 500 || mReplyCode == 502) {
            if (mUseXMKD) return ftp_errors::kUnexpectedReply;
            mUseXMKD = true;
            // Recurses once at most: mUseXMKD is now set, and a second 500 or 502 returns above.
            // The flag stays set, so later folders start with XMKD.
            return ftp_mkdir(name, mode);
        }
        // Only a closing service (421) keeps its own error; a 550, whether denied or missing, is
        // reported as an unexpected reply.
        if (!Positive(mReplyCode)) return ItemRefusal(name) == ftp_errors::kServiceClosing
                                              ? ftp_errors::kServiceClosing
                                              : ftp_errors::kUnexpectedReply;
        mMkdirStage = 1;
        mMkdirEntry = CodedFFname();
    }
    // The new folder's permissions, when the server tells them.
    const DomainError facts = ftp_mlst(name, &mMkdirEntry);
    if (facts.IsInProgress()) return facts;
    mMkdirStage = 0;
    // The folder exists by now, so a failed request for facts does not fail the call; the mode
    // then stays 0.
    if (!facts && mMkdirEntry.name[0] != 0 && mMkdirEntry.HasValidPermissions())
        *mode = static_cast<int32_t>(mMkdirEntry.permissions);
    return {};
}

DomainError FTP::ftp_rmdir(const char* name)
{
    const std::string argument = name;
    const DomainError reply = Exchange(mRmdirStep, mUseXRMD ? "XRMD " : "RMD ", &argument);
    if (reply.IsInProgress() || reply) return reply;
    if (Positive(mReplyCode)) return {};
    // The server does not know the command. The X form is tried once and remembered, as in
    // ftp_mkdir.
    if (mReplyCode == 500 || mReplyCode == 502) {
        if (mUseXRMD) return ftp_errors::kUnexpectedReply;
        mUseXRMD = true;
        return ftp_rmdir(name);
    }
    return ItemRefusal(name);
}

DomainError FTP::ftp_info(const char* name, int64_t* size, int64_t* date)
{
    // The size waits in mInfoSize while later calls poll for the date. A failed size request ends
    // the call before MDTM is sent.
    if (mInfoStage == 0) {
        const DomainError result = ftp_size(name, &mInfoSize);
        if (result.IsInProgress()) return result;
        *size = mInfoSize;
        *date = 0;
        if (result) return result;
        mInfoStage = 1;
    }
    // A failure here becomes the result of the whole call, but the size found before is still
    // handed out.
    const DomainError result = ftp_modtime(name, date);
    if (result.IsInProgress()) return result;
    mInfoStage = 0;
    *size = mInfoSize;
    return result;
}

DomainError FTP::ftp_size(const char* name, int64_t* size)
{
    // The size pointer may be null, for a caller that only wants to know whether SIZE succeeds.
    if (mSizeStep == 0 && size) *size = 0;
    const std::string argument = name;
    const DomainError reply = Exchange(mSizeStep, "SIZE ", &argument);
    if (reply.IsInProgress() || reply) return reply;
    if (!Positive(mReplyCode)) return ftp_errors::kUnexpectedReply;
    const char* text = mServerMessage;
    // "... 1234 bytes": the number just before " bytes"; else the first.
    size_t start = 0;
    const char* bytes = nullptr;
    for (const char* at = text; *at; ++at) {
        if (strncasecmp(at, " bytes", 6) == 0) {
            bytes = at;
            break;
        }
    }
    size_t digitsAt = std::strcspn(text, "0123456789");
    // strcspn stops at the terminator when the text has no digit at all.
    if (text[digitsAt] == 0) return ftp_errors::kUnexpectedReply;
    // In "File 7 has 1234 bytes" the first digit is at 5, but walking back from " bytes" finds
    // 1234 at 11, and that is the number read.
    if (bytes) {
        const char* end = bytes;
        while (end > text && (end[-1] < '0' || end[-1] > '9')) --end;
        const char* begin = end;
        while (begin > text && begin[-1] >= '0' && begin[-1] <= '9') --begin;
        // No digit before " bytes" leaves begin and end equal, and the first number in the text
        // stands.
        if (begin != end) digitsAt = static_cast<size_t>(begin - text);
    }
    start = digitsAt;
    const std::optional<uint64_t> number = parseDecimal64At(text, &start);
    if (!number) return ftp_errors::kUnexpectedReply;
    if (size) *size = static_cast<int64_t>(*number);
    return {};
}

DomainError FTP::ftp_modtime(const char* name, int64_t* date)
{
    if (mModtimeStep == 0) {
        *date = 0;
        // Looked at only before sending: once MDTM is out its reply must be read, or the next
        // command would take it for its own.
        if (NoMdtm.Get()) return ftp_errors::kUnexpectedReply;
    }
    const std::string argument = name;
    const DomainError reply = Exchange(mModtimeStep, "MDTM ", &argument);
    if (reply.IsInProgress() || reply) return reply;
    if (!Positive(mReplyCode)) return ftp_errors::kUnexpectedReply;
    *date = parseServerTimestamp(mServerMessage);
    return *date < kEarliestBelievedDate ? ftp_errors::kUnexpectedReply : DomainError();
}

// The form is an index into kDateCommands and must be used with the command of that index. For
// a.txt, form 4 gives "a.txt T T T UTC" with the same stamp T three times; form 3 uses the stamp
// without seconds.
std::string FTP::DateSettingArgument(int form, const char* name, int64_t date)
{
    char seconds[16] = {};
    char minutes[16] = {};
    formatServerTimestamp(date, true, seconds);
    formatServerTimestamp(date, false, minutes);
    const std::string T = seconds;
    switch (form) {
    case 3: return minutes + std::string(" ") + name;
    case 4: return std::string(name) + " " + T + " " + T + " " + T + " UTC";
    default: return T + " " + name;
    }
}

// Tries the date commands in turn, from the remembered form or from the first, until one is
// accepted. The accepted form is remembered for later calls.
DomainError FTP::ftp_set_modtime(const char* name, int64_t date)
{
    // The step alone cannot mark a running series: it is 0 between two forms, and the call can
    // return there while DropFactsSentAhead waits.
    if (!mSetModtimeActive) {
        // Giving up needs both: no form has ever worked, and five calls have failed.
        if (mDateForm < 0 && mDateFailures >= kFailuresBeforeGivingUp) return ftp_errors::kUnexpectedReply;
        mSetModtimeForm = mDateForm >= 0 ? mDateForm : 0;
        mSetModtimeTries = 0;
        mSetModtimeActive = true;
    }
    for (;;) {
        const std::string argument = DateSettingArgument(mSetModtimeForm, name, date);
        // After a batch from SendFollowUpsAtOnce the facts reply follows the date reply. If the
        // date was refused, that facts reply is next on the connection and must be taken off
        // before another form is sent.
        if (mSetModtimeStep == 0 && mFactsSentAhead) {
            if (const DomainError dropped = DropFactsSentAhead(); dropped.IsInProgress()) return dropped;
        }
        const DomainError reply = Exchange(mSetModtimeStep, kDateCommands[mSetModtimeForm], &argument);
        if (reply.IsInProgress()) return reply;
        // A broken exchange says nothing about the form, so it ends the series without counting as
        // a failure.
        if (reply) {
            mSetModtimeActive = false;
            return reply;
        }
        if (Positive(mReplyCode)) {
            mDateForm = mSetModtimeForm;
            mSetModtimeActive = false;
            return {};
        }
        // The next form, the remembered one's successors included.
        if (++mSetModtimeTries >= kDateForms) {
            mSetModtimeActive = false;
            // Counts whole calls in which all five forms were refused, not single refusals.
            ++mDateFailures;
            return ftp_errors::kUnexpectedReply;
        }
        // Wraps around: a remembered form 3 is followed by 4, 0, 1 and 2.
        mSetModtimeForm = static_cast<int16_t>((mSetModtimeForm + 1) % kDateForms);
    }
}

DomainError FTP::ftp_chmod(const char* name, int32_t mode)
{
    // The name goes to the server in its encoding, as with every command.
    const std::string argument = name;
    const DomainError reply = Exchange(mChmodStep, ChmodCommand(mode).c_str(), &argument);
    if (reply.IsInProgress() || reply) return reply;
    // Wider than Positive: a 3xx reply passes as well.
    return mReplyCode >= 200 && mReplyCode <= 399 ? DomainError() : ftp_errors::kUnexpectedReply;
}

DomainError FTP::ftp_set_macb(bool on)
{
    if (mMacbStep == 0) {
        if (!mMacBinaryStateUnknown && mMacBinaryOn == on) return {};
        // Set before the command goes out, so that an exchange broken off midway leaves the state
        // unknown and the next call sends again.
        mMacBinaryStateUnknown = true;
    }
    const DomainError reply = Exchange(mMacbStep, on ? "MACB ENABLE" : "MACB DISABLE", nullptr);
    if (reply.IsInProgress() || reply) return reply;
    if (mReplyCode == 421) return ftp_errors::kServiceClosing;
    mMacBinaryStateUnknown = false;
    // A refusal is taken to mean that MacBinary is off. After a refused ENABLE this call fails,
    // but a later request for "off" returns at once without sending.
    mMacBinaryOn = Positive(mReplyCode) && on;
    return Positive(mReplyCode) ? DomainError() : ftp_errors::kUnexpectedReply;
}

// The command switches the style over, so the reply's text has to tell which one now holds: the
// flag is true only if both "DOS" and "is on" occur. On failure the flag is left alone.
DomainError FTP::ftp_toggle_dirstyle(bool* longStyle)
{
    const DomainError reply = Exchange(mDirstyleStep, "SITE DIRSTYLE", nullptr);
    if (reply.IsInProgress() || reply) return reply;
    if (mReplyCode == 421) return ftp_errors::kServiceClosing;
    if (!Positive(mReplyCode)) return ftp_errors::kUnexpectedReply;
    *longStyle = std::strstr(mServerMessage, "DOS") && std::strstr(mServerMessage, "is on");
    return {};
}

// Stage 0 returns if both settings are known to match, stage 1 sends TYPE, and stage 2 sends MACB
// where still needed. The stage is kept while a reply is awaited.
DomainError FTP::ftp_set_mode(bool binary, bool macBinary)
{
    for (;;) {
        switch (mModeStage) {
        case 0: {
            if (!mTransferTypeUnknown && mCurrentTypeBinary == binary && !mMacBinaryStateUnknown &&
                mMacBinaryOn == macBinary)
                return {};
            mModeStage = 1;
            break;
        }
        case 1: {
            const char* command = !binary                          ? "TYPE A"
                                  : mUseTypeI || UseTypeImage.Get() ? "TYPE I"
                                                                    : "TYPE L 8";
            // Until the reply is read the type counts as unknown; a lost reply therefore makes the
            // next call send TYPE again.
            if (mModeStep == 0) mTransferTypeUnknown = true;
            const DomainError reply = Exchange(mModeStep, command, nullptr);
            if (reply.IsInProgress()) return reply;
            if (reply) {
                mModeStage = 0;
                return reply;
            }
            // This exact refusal of "TYPE A" is treated as text mode being in force.
            const bool acceptedText =
                !binary && mReplyCode == 504 && std::strcmp(mServerMessage, "unsupported argument") == 0;
            if (Positive(mReplyCode) || acceptedText) {
                mCurrentTypeBinary = binary;
                mTransferTypeUnknown = false;
                if (mServerType == 12) mMacBinaryStateUnknown = true;
                // Binary needs a known and matching MacBinary state. Text goes on to stage 2 only
                // if MacBinary is known to be on and is not wanted; an unknown state is left as it
                // is.
                const bool done = binary ? !mMacBinaryStateUnknown && mMacBinaryOn == macBinary
                                         : mMacBinaryStateUnknown || !mMacBinaryOn || macBinary;
                if (done) {
                    mModeStage = 0;
                    return {};
                }
                mModeStage = 2;
                break;
            }
            // Falls back from "TYPE L 8" to "TYPE I". Setting mUseTypeI rules out a second round,
            // so the loop ends.
            if ((mReplyCode == 500 || mReplyCode == 504) && !mUseTypeI && !UseTypeImage.Get()) {
                mUseTypeI = true;
                break;  // the same stage sends "TYPE I" (or "TYPE A" again)
            }
            mModeStage = 0;
            return mReplyCode == 421 ? ftp_errors::kServiceClosing : ftp_errors::kUnexpectedReply;
        }
        case 2: {
            const DomainError result = ftp_set_macb(binary ? macBinary : false);
            if (result.IsInProgress()) return result;
            mModeStage = 0;
            return result;
        }
        default:
            mModeStage = 0;
            return ftp_errors::kBadStep;
        }
    }
}

// Asks for one item's facts with MLST and, if that is refused, with STAT. Whichever works is
// remembered and used first from then on; after five failures with nothing remembered, the call
// fails without sending.
DomainError FTP::ftp_mlst(const char* name, CodedFFname* entry)
{
    if (mMlstStep == 0 && !mMlstTrying) {
        if (mMlstCommand == MlstCommand::none && mMlstFailures >= kFailuresBeforeGivingUp)
            return ftp_errors::kUnexpectedReply;
        mMlstCurrent = mMlstCommand == MlstCommand::none ? MlstCommand::mlst : mMlstCommand;
        mMlstTrying = true;
    }
    for (;;) {
        const std::string argument = name;
        const bool facts = mMlstCurrent == MlstCommand::mlst;
        const DomainError reply = Exchange(mMlstStep, facts ? "MLST " : "STAT ", &argument);
        if (reply.IsInProgress()) return reply;
        // The reply just read may be the one asked for ahead; with the flag left set,
        // ftp_set_modtime would wait for a reply that is no longer coming.
        mFactsSentAhead = false;
        if (reply) {
            mMlstTrying = false;
            return reply;
        }
        // The fact line lies between the first two line breaks.
        const char* text = mServerMessage;
        const char breakChar = std::strchr(text, '\n') ? '\n' : '\r';
        const char* first = std::strchr(text, breakChar);
        const char* second = first ? std::strchr(first + 1, breakChar) : nullptr;
        // In "Begin\n facts\nEnd" the line between the breaks is wanted. A success reply without
        // two breaks holds no such line and counts as a refusal.
        if (!Positive(mReplyCode) || !second) {
            if (facts) {
                mMlstCurrent = MlstCommand::stat;
                continue;
            }
            mMlstTrying = false;
            ++mMlstFailures;
            return ftp_errors::kUnexpectedReply;
        }
        mMlstTrying = false;
        std::string line(first + 1, second);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Keeps at most 511 bytes.
        if (line.size() >= kFactLineSize) line.resize(kFactLineSize - 1);
        *entry = CodedFFname();
        // The reply is text already (get_reply read it).
        mListingParser->ParseText(*entry, line, true, false, Utilities::encodingUTF8.value(), LowerCaseVMSNames.Get(),
                                  !ShowVMSVersionNumbers.Get(), facts, true);
        if (!mListingParser->TooLongName().empty()) {
            // The command did work, only the name did not fit, so it is remembered all the same.
            mMlstCommand = mMlstCurrent;
            return NameTooLong(mListingParser->TooLongName());
        }
        mMlstCommand = mMlstCurrent;
        return {};
    }
}

// Sends the commands that follow an upload in one batch and puts each operation in the state of
// having sent its own. ftp_chmod, ftp_set_modtime and ftp_mlst then only read, and must be called
// in that order because the replies arrive in the order of sending.
void FTP::SendFollowUpsAtOnce(int32_t mode, int64_t date)
{
    const std::string next = std::exchange(mNextStoreName, std::string());  // this upload's announcement only
    // A reply still awaited would be mixed up with those of the batch. Returning here costs only
    // time, as each operation then sends its own command.
    if (mRepliesOutstanding > 0 || mChmodStep != 0 || mSetModtimeStep != 0 || mMlstStep != 0) return;
    const bool setsDate = date != 0 && !(mDateForm < 0 && mDateFailures >= kFailuresBeforeGivingUp);
    const bool asksFacts = !(mMlstCommand == MlstCommand::none && mMlstFailures >= kFailuresBeforeGivingUp);
    // A form still to be found is tried one command at a time.
    if ((setsDate && mDateForm < 0) || (asksFacts && mMlstCommand == MlstCommand::none)) return;
    // The batch holds pointers to this string and to dateArgument, so both must live until the
    // sending is done.
    const std::string stored = mStoredName;
    std::string dateArgument;
    std::vector<PipelinedCommand> commands;
    if (ValidMode(mode)) commands.push_back({ChmodCommand(mode), &stored});
    if (setsDate) {
        dateArgument = DateSettingArgument(mDateForm, mStoredName, date);
        commands.push_back({kDateCommands[mDateForm], &dateArgument});
    }
    if (asksFacts) commands.push_back({mMlstCommand == MlstCommand::mlst ? "MLST " : "STAT ", &stored});
    // The next upload's passive-mode command goes with them: its reply is
    // read when that upload opens its data connection.
    std::optional<std::string> passive;
    if (!commands.empty() && !next.empty() && !mPassiveReplyToDrop) {
        mDataLogic.Reset();
        passive = PassiveCommandAhead();
        if (passive) commands.push_back({*passive});
    }
    // A single command gains nothing from a batch. No step has been changed yet, so the later
    // calls work as usual.
    if (commands.size() < 2 || !send_cmds_pipelined(commands)) return;
    if (passive) {
        PassiveCommandSentAhead();
        mStorePassiveAheadFor = next;
    }
    if (ValidMode(mode)) mChmodStep = 1;
    if (setsDate) {
        // The same state that ftp_set_modtime sets up for itself, with the remembered form as the
        // first try.
        mSetModtimeForm = mDateForm;
        mSetModtimeTries = 0;
        mSetModtimeActive = true;
        mSetModtimeStep = 1;
    }
    if (asksFacts) {
        mMlstCurrent = mMlstCommand;
        mMlstTrying = true;
        mMlstStep = 1;
        // Tells ftp_set_modtime that a facts reply is queued behind the date's.
        mFactsSentAhead = true;
    }
}

// Reads the facts reply and discards it. The step goes back to 0, so a later ftp_mlst sends its
// request anew; while the reply is incomplete nothing changes and the caller must call again.
DomainError FTP::DropFactsSentAhead()
{
    const DomainError read = get_reply();
    if (read == kLineNotComplete) return kDomainErrorInProgress;
    mFactsSentAhead = false;
    mMlstStep = 0;
    mMlstTrying = false;
    return read;
}
