// Reading the replies of the control connection and sending its commands.
#include "protocol/ftp/ftp.h"

#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/services_text_window.h"
#include "core/text_conversion.h"
#include "core/transcript.h"
#include "prefs/preferences_table.h"
#include "platform/ticks.h"
#include "system/text_utilities.h"
#include "transport/line_stream.h"

#include <boost/format.hpp>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace {

// Short lines are no danger: the tests run left to right and stop at the terminator, so "22" fails
// at its third character. A bare "220" without a blank or hyphen is not a reply line.
bool IsReplyLine(const char* line)
{
    return line[0] >= '1' && line[0] <= '5' && std::isdigit(static_cast<unsigned char>(line[1])) &&
           std::isdigit(static_cast<unsigned char>(line[2])) && (line[3] == ' ' || line[3] == '-');
}

// Only for lines that IsReplyLine accepted; "220 Ready" gives 2 * 100 + 2 * 10 + 0 = 220.
int ReplyCodeOf(const char* line)
{
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

bool HoldsLineBreak(const char* text)
{
    return std::strpbrk(text, "\r\n") != nullptr;
}

// The length 3 is needed, because without it the set would end before the NUL. A NUL inside an
// argument would cut the command short once it is passed on as a C string.
bool HoldsLineBreakOrNul(const std::string& text)
{
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

}  // namespace

void FTP::SetMessage(const char* text)
{
    // Marks the text as not composed here. ReplyStallFailure therefore sets the flag after calling
    // this, not before.
    mOwnMessage = false;
    strlcpyUTF8(mServerMessage, text, sizeof mServerMessage);
}

void FTP::AppendMessage(const char* text)
{
    if (mServerMessage[0] != 0) strlcatUTF8(mServerMessage, "\n", sizeof mServerMessage);
    strlcatUTF8(mServerMessage, text, sizeof mServerMessage);
}

// The lines of multi-line replies go to the server-messages window when the
// user wants to see them; showing never affects the reply.
void FTP::ShowServerMessageLine(const char* line, bool closing)
{
    if (!DisplayMessages.Get() || mServerMessagesWindow == nullptr) return;
    try {
        TextWindowRef& window = *mServerMessagesWindow;
        // The window opens with the first line to show, so a session without such lines opens
        // none.
        if (!window) {
            const std::string title =
                (boost::format(LocalizedString("%1% messages", "Server messages window name, %1% is hostname")) %
                 mHostName)
                    .str();
            TextWindowRef::Open(window, title, true, false);
        }
        std::string text = line;
        // The closing line gets a second line end, which leaves a blank line between replies.
        text += closing ? "\r\r" : "\r";
        TextWindowRef::Append(window, text.data(), text.size());
        SetWindowThingVisible(window, true);
        TextWindowRef::ScrollToEnd(window);
    } catch (...) {
        LogCurrentException();
    }
}

bool FTP::ReplyDeadlinePassed()
{
    const uint32_t limit = StallTimeout.Get() * platform::kTicksPerSecond;
    // A limit of 0 switches the deadline off, and no wake-up is asked for.
    if (limit == 0) return false;
    const uint32_t deadline = mAnswerAwaitedSince + limit;
    // The signed difference stays right when the tick counter wraps. With a deadline of 5 and a
    // count of 0xFFFFFFF0 it is -21, so there is still time, where a plain comparison would call
    // the deadline passed.
    if (static_cast<int32_t>(platform::TickCount() - deadline) < 0) {
        WakeAt(deadline + 1);
        return false;
    }
    return true;
}

DomainError FTP::ReplyStallFailure()
{
    const std::string text =
        (boost::format(LocalizedString("The server did not answer within %1% seconds",
                                       "FTP: no reply came in the stall limit; %1% its seconds")) %
         StallTimeout.Get())
            .str();
    tprintf("%s\n", text.c_str());
    SetMessage(text.c_str());
    // Lets send_cmd_converted tell this text from the server's words and keep it when a command
    // cannot be built.
    mOwnMessage = true;
    return DomainError::FromErrno(ETIMEDOUT);
}

void FTP::StartReplyClockAfterData()
{
    // A preliminary reply stops the clock in read_reply, and this starts it afresh. A clock that
    // already runs keeps its start time, so repeated calls do not push the deadline back.
    if (mReplyClockRunning) return;
    mReplyClockRunning = true;
    mAnswerAwaitedSince = platform::TickCount();
}

DomainError FTP::get_reply()
{
    for (;;) {
        const DomainError read = read_reply();
        // Preliminary replies are handed on without being counted, as the final reply to the same
        // command is still to come.
        if (read || !mPassiveReplyToDrop || mReplyCode < 200) return read;
        // Counts the final replies that belong to earlier commands. With 1 here, the next final
        // reply is returned and the one after it is dropped.
        if (mRepliesBeforeDropped > 0) {
            --mRepliesBeforeDropped;
            return read;
        }
        mPassiveReplyToDrop = false;  // a passive-mode reply that no transfer took
    }
}

// Reads lines until a reply is complete. When no whole line is there it returns, and
// mMultiLineState and mServerMessage keep a half-read reply for the next call. For "211-Status",
// "up", "211 End" the message becomes those three texts on separate lines, and the code is 211.
DomainError FTP::read_reply()
{
    if (!mControl) return ftp_errors::kConnectionLost;
    for (;;) {
        // Asked before reading. If it were asked afterwards, a last line that arrived together
        // with the close could be missed and taken for a lost connection.
        const bool disconnected = mControl->Disconnected();
        char raw[kReplyLineSize];
        DomainError result = mControl->Getline(raw, sizeof raw);
        // A line longer than the line reader holds comes out cut; inside a
        // multi-line reply it is only text, so it is kept as it came.
        if (result == kLineTooLong && mMultiLineState != 0) result = {};
        if (result == kLineNotComplete) {
            if (!disconnected) {
                // The login times its replies itself (AwaitReply).
                if (!mReplyClockRunning || mOpenStep != 0 || mRepliesOutstanding <= 0 || !ReplyDeadlinePassed())
                    return result;
                const DomainError failure = ReplyStallFailure();
                // Stops the clock, so the same silence is not reported again on a later call.
                mReplyClockRunning = false;
                ftp_reset();
                return failure;
            }
            const DomainError streamResult = mControl->Result();
            if (streamResult) {
                tprintf("get_reply():con_conn->Result() returns %d,%d\n", streamResult.GetDomain(),
                        streamResult.GetCode());
                return streamResult;
            }
            return ftp_errors::kConnectionLost;
        }
        if (result) {
            tprintf("get_reply():con_conn->Getline() returns %d,%d\n", result.GetDomain(), result.GetCode());
            // A certificate failure also closes the connection, but it must reach the caller as
            // itself and not as a mere loss.
            if (disconnected && !result.IsCertificateTrustFailure()) return ftp_errors::kConnectionLost;
            return result;
        }
        try {
            // Keeps the bytes as the server sent them beside the converted text, which may be cut
            // to the size of mReplyLine.
            mRawReplyLine = raw;
            strlcpyUTF8(mReplyLine, mNames.TextFromServer(raw).c_str(), sizeof mReplyLine);
        } catch (...) {
            const DomainError failure = DomainErrorFromCurrentException();
            ftp_reset();
            return failure;
        }
        const char* line = mReplyLine;
        tprintf("%s\n", line);
        mAnswerAwaitedSince = platform::TickCount();  // the server is there

        // Lines that are no reply get code 0, which cannot match an open multi-line reply.
        const bool reply = IsReplyLine(line);
        const int firstDigit = line[0] - '0';
        const int code = reply ? ReplyCodeOf(line) : 0;
        const bool bareQuotedPath =
            !reply && mMultiLineState == 0 && mServerType == serverType_MacintoshResident && line[0] == '"';
        // A multi-line reply ends only at its own code followed by a space
        // (RFC 959); other codes inside it are text.
        const bool closesMultiLine = mMultiLineState != 0 && reply && code == mMultiLineState && line[3] == ' ';
        if ((reply && (line[3] == '-' || mMultiLineState != 0)) || (!reply && !bareQuotedPath))
            ShowServerMessageLine(line, closesMultiLine);

        if (reply && mMultiLineState == 0 && line[3] == ' ') {
            // Skips the three digits and the separator.
            SetMessage(line + 4);
        } else if (reply && mMultiLineState == 0) {
            mMultiLineState = code;
            SetMessage(line + 4);
            continue;
        } else if (closesMultiLine) {
            AppendMessage(line + 4);
        } else if (mMultiLineState / 100 == 2 && std::strncmp(line, "211- End of STAT", 16) == 0) {
            // Some servers end a status reply this way; it completes the reply.
            AppendMessage(line + 4);
            // Set by hand because the line has a hyphen and would otherwise count as one more line
            // of text. This test must therefore stay ahead of the general one for coded lines.
            mReplyCode = 211;
            --mRepliesOutstanding;
            mMultiLineState = 0;
            return {};
        } else if (reply && mMultiLineState != 0) {
            AppendMessage(line + 4);
            continue;
        } else if (bareQuotedPath) {
            // This server answers the working-folder command with the bare
            // quoted path.
            SetMessage(line);
            mReplyCode = 257;
            --mRepliesOutstanding;
            return {};
        } else {
            AppendMessage(line);
            continue;
        }
        // Reached only by a single-line reply or the closing line of a multi-line one, so the
        // digits have been checked.
        mReplyCode = ReplyCodeOf(line);
        // A 1xx reply leaves the count alone, since its command still owes a final reply.
        if (firstDigit != 1) --mRepliesOutstanding;
        // A preliminary reply: the data comes next, with rules of its own.
        if (firstDigit == 1 || mRepliesOutstanding <= 0) mReplyClockRunning = false;
        mMultiLineState = 0;
        return {};
    }
}

DomainError FTP::send_cmd(const char* line)
{
    mServerMessage[0] = 0;
    mOwnMessage = false;
    // A line break would let one argument carry a second command to the server.
    if (HoldsLineBreak(line) || std::strlen(line) >= kReplyLineSize) {
        tprintf("send_cmd(): refused a command that holds a line break or is too long\n");
        return ftp_errors::kCommandRefused;
    }
    if (!mControl) return ftp_errors::kConnectionLost;
    TakeBackStorePassiveAhead();
    DomainError result = mControl->Putline(line);
    if (!result) {
        // Counted only once the line was accepted. A failed send is owed no reply, and counting it
        // would keep read_reply waiting for one.
        ++mRepliesOutstanding;
        mAnswerAwaitedSince = platform::TickCount();
        mReplyClockRunning = true;
    } else {
        tprintf("send_cmd():con_conn->Putline() returns %d,%d\n", result.GetDomain(), result.GetCode());
        if (mControl->Disconnected()) result = ftp_errors::kConnectionLost;
    }
    mServerMessage[0] = 0;
    return result;
}

DomainError FTP::build_cmd_converted(const char* command, const std::string& argument, char* destination,
                                     size_t size)
{
    // Checked before and after the conversion, because converting the name may itself produce such
    // a byte.
    if (HoldsLineBreakOrNul(argument)) return ftp_errors::kCommandRefused;
    try {
        const std::string line = std::string(command) + mNames.ToServer(argument);
        if (HoldsLineBreakOrNul(line)) return ftp_errors::kCommandRefused;
        // Leaves room for the terminator, which is copied below. On failure the destination is not
        // written.
        if (line.size() >= size) return NameTooLong(argument);
        std::memcpy(destination, line.c_str(), line.size() + 1);
        return {};
    } catch (...) {
        return DomainErrorFromCurrentException();
    }
}

DomainError FTP::send_cmd_converted(const char* command, const std::string* argument)
{
    // Without an argument the command goes out as it stands, with no name conversion.
    if (argument == nullptr) {
        tprintf("%s\n", command);
        return send_cmd(command);
    }
    if (HoldsLineBreakOrNul(*argument)) {
        mServerMessage[0] = 0;
        tprintf("send_cmd(): refused a command that holds a line break\n");
        return ftp_errors::kCommandRefused;
    }
    tprintf("%s%s\n", command, argument->c_str());
    char line[kReplyLineSize];
    const DomainError built = build_cmd_converted(command, *argument, line, sizeof line);
    if (built) {
        // Drops an old server text, but keeps a message composed on this side that explains the
        // failure.
        if (!mOwnMessage) mServerMessage[0] = 0;
        return built;
    }
    return send_cmd(line);
}

// For fixed words such as "AUTH TLS", which must not go through the conversion of file names. A
// null argument means the command alone.
DomainError FTP::send_cmd_verbatim(const char* command, const char* argument)
{
    std::string line = command;
    if (argument) line += argument;
    if (HoldsLineBreak(line.c_str())) {
        mServerMessage[0] = 0;
        tprintf("send_cmd(): refused a command that holds a line break\n");
        return ftp_errors::kCommandRefused;
    }
    tprintf("%s\n", line.c_str());
    return send_cmd(line.c_str());
}

// Sends several commands in one write, all or none: each is checked and converted before the first
// byte goes out. On false nothing has been counted and the caller can send them one by one.
bool FTP::send_cmds_pipelined(const std::vector<PipelinedCommand>& commands)
{
    if (!mControl || commands.empty()) return false;
    std::string lines;
    try {
        for (const PipelinedCommand& item : commands) {
            if (item.argument && HoldsLineBreakOrNul(*item.argument)) return false;
            const std::string line = item.command + (item.argument ? mNames.ToServer(*item.argument) : std::string());
            if (HoldsLineBreakOrNul(line) || line.size() >= kReplyLineSize) return false;
            // Goes between the commands only; Putline ends the last one, as it does for the single
            // lines of send_cmd.
            if (!lines.empty()) lines += "\r\n";
            lines += line;
        }
    } catch (...) {
        return false;  // the step's own send reports the conversion's failure
    }
    TakeBackStorePassiveAhead();
    if (mControl->Putline(lines.c_str())) return false;
    for (const PipelinedCommand& item : commands)
        tprintf("%s%s\n", item.command.c_str(), item.argument ? item.argument->c_str() : "");
    mServerMessage[0] = 0;
    mOwnMessage = false;
    // Each command is owed its own final reply: three commands add 3, and the reply clock runs
    // until all have come or a preliminary reply stops it.
    mRepliesOutstanding += static_cast<int>(commands.size());
    mAnswerAwaitedSince = platform::TickCount();
    mReplyClockRunning = true;
    return true;
}
