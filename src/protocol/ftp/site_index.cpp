// "SITE INDEX": a server-side search whose reply lists the paths it found,
// one result line each ("a|b|/x/y"); every call hands over the next path,
// until the final reply ends the search.
#include "protocol/ftp/ftp.h"

#include "core/exception_logging.h"
#include "core/text_conversion.h"
#include "core/transcript.h"
#include "transport/line_stream.h"

#include <cctype>
#include <cstring>

namespace {

bool StartsWithReplyCode(const char* line)
{
    return line[0] >= '1' && line[0] <= '5' && std::isdigit(static_cast<unsigned char>(line[1])) &&
           std::isdigit(static_cast<unsigned char>(line[2]));
}

// The path of a result line: after its last "|", without leading white space.
std::string FoundPath(const char* line)
{
    const char* bar = std::strrchr(line, '|');
    const char* path = bar ? bar + 1 : line;
    while (*path == ' ' || *path == '\t') ++path;
    return path;
}

}  // namespace

DomainError FTP::ftp_index(const char* arguments, char** text)
{
    *text = nullptr;
    if (!mControl) return ftp_errors::kConnectionLost;
    if (mIndexStep == 0) {
        mIndexMultiLine = false;
        const std::string argument = arguments ? arguments : "";
        if (const DomainError sent = send_cmd_converted("SITE INDEX ", &argument)) return sent;
        mIndexStep = 1;
    }
    char line[kReplyLineSize];
    DomainError read = mControl->Getline(line, sizeof line);
    if (read == kLineTooLong) read = {};
    if (read == kLineNotComplete && !mControl->Disconnected()) return kDomainErrorInProgress;
    if (read) {
        mIndexStep = 0;
        return read == kLineNotComplete ? ftp_errors::kConnectionLost : read;
    }
    try {
        const std::string shown = mNames.TextFromServer(line);
        tprintf("%s\n", shown.c_str());
        const char* result = line;
        if (StartsWithReplyCode(line) && line[3] == '-') {
            // The first line opens the reply; later ones carry results.
            if (!mIndexMultiLine) {
                mIndexMultiLine = true;
                WakeNow();
                return kDomainErrorInProgress;
            }
            result = line + 4;
        } else if (StartsWithReplyCode(line) && (line[3] == ' ' || line[3] == '\0')) {
            --mRepliesOutstanding;
            mIndexStep = 0;
            mReplyCode = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
            SetMessage(line[3] ? line + 4 : "");
            if (mReplyCode == 500 || mReplyCode == 501) return ftp_errors::kSiteIndexFailed;
            return mReplyCode / 100 == 2 ? DomainError() : ftp_errors::kUnexpectedReply;
        }
        mIndexFound = mNames.PathFromServer(FoundPath(result), true);
        *text = mIndexFound.data();
        WakeNow();  // more lines may wait in the line buffer
        return kDomainErrorInProgress;
    } catch (...) {
        const DomainError failure = DomainErrorFromCurrentException();
        ftp_reset();
        mIndexStep = 0;
        return failure;
    }
}
