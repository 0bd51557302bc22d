#include "engine/connect/ssh_prompt_kinds.h"

#include "transport/host_lookup.h"

#include <cerrno>
#include <string_view>

namespace {

bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

bool EndsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// ssh writes CR LF when its standard error is a terminal in raw mode and LF
// otherwise; the texts are read with LF alone.
std::string WithLineFeeds(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
}

// Reads a text part by part: each part runs from the read position to the
// next occurrence of a fixed text, which the read then passes.
class PartReader {
public:
    explicit PartReader(std::string_view text) : mText(text) {}

    bool Skip(std::string_view fixed)
    {
        if (!mOk || mText.substr(mAt, fixed.size()) != fixed)
            return mOk = false;
        mAt += fixed.size();
        return true;
    }
    bool SkipTo(std::string_view fixed)
    {
        const size_t found = mOk ? mText.find(fixed, mAt) : std::string_view::npos;
        if (found == std::string_view::npos)
            return mOk = false;
        mAt = found + fixed.size();
        return true;
    }
    // An empty part does not read.
    std::string UpTo(std::string_view stop)
    {
        const size_t found = mOk ? mText.find(stop, mAt) : std::string_view::npos;
        if (found == std::string_view::npos || found == mAt) {
            mOk = false;
            return {};
        }
        std::string part(mText.substr(mAt, found - mAt));
        mAt = found + stop.size();
        return part;
    }
    bool Ok() const { return mOk; }

private:
    std::string_view mText;
    size_t mAt = 0;
    bool mOk = true;
};

bool EndsWithYesNoQuestion(std::string_view text)
{
    return EndsWith(text, "\nAre you sure you want to continue connecting (yes/no)? ") ||
           EndsWith(text, "\nAre you sure you want to continue connecting (yes/no/[fingerprint])? ");
}

// ssh names the line of the offending key after the file: "FILE:LINE".
std::string WithoutLineNumber(std::string file)
{
    const size_t colon = file.rfind(':');
    if (colon != std::string::npos && colon + 1 < file.size() &&
        file.find_first_not_of("0123456789", colon + 1) == std::string::npos)
        file.erase(colon);
    return file;
}

}  // namespace

SSHPromptKind SSHPromptKindOf(const std::string& prompt)
{
    if (Contains(prompt, "assword:") || Contains(prompt, "Password for "))
        return SSHPromptKind::Password;
    if (Contains(prompt, "Enter passphrase for key") || Contains(prompt, "Enter PASSCODE"))
        return SSHPromptKind::PassphraseOrPasscode;
    if (Contains(prompt, "The authenticity of host"))
        return SSHPromptKind::HostKeySeenFirst;
    if (Contains(prompt, "differs from the key for the IP address"))
        return SSHPromptKind::HostKeyDiffersForAddress;
    return SSHPromptKind::Other;
}

std::optional<SeenFirstHostKey> ReadSeenFirstHostKey(const std::string& prompt)
{
    const std::string text = WithLineFeeds(prompt);
    if (!EndsWithYesNoQuestion(text))
        return std::nullopt;
    PartReader reader(text);
    SeenFirstHostKey key;
    reader.Skip("The authenticity of host '");
    key.host = reader.UpTo(" (");
    key.address = reader.UpTo(")' can't be established.\n");
    key.keyType = reader.UpTo(" key fingerprint is ");
    key.fingerprint = reader.UpTo(".\n");
    if (!reader.Ok())
        return std::nullopt;
    return key;
}

std::optional<AddressHostKey> ReadAddressHostKey(const std::string& prompt)
{
    const std::string text = WithLineFeeds(prompt);
    if (!EndsWithYesNoQuestion(text))
        return std::nullopt;
    PartReader reader(text);
    AddressHostKey key;
    reader.Skip("Warning: the ");
    reader.UpTo(" host key for '");
    key.host = reader.UpTo("' differs from the key for the IP address '");
    key.address = reader.UpTo("'\nOffending key for IP in ");
    key.knownHostsFile = WithoutLineNumber(reader.UpTo("\n"));
    if (!reader.Ok())
        return std::nullopt;
    return key;
}

bool HasChangedHostKeyWarning(const std::string& serverText)
{
    return Contains(serverText, "REMOTE HOST IDENTIFICATION HAS CHANGED");
}

std::optional<ChangedHostKey> ReadChangedHostKey(const std::string& serverText)
{
    const std::string text = WithLineFeeds(serverText);
    PartReader reader(text);
    ChangedHostKey key;
    reader.SkipTo("REMOTE HOST IDENTIFICATION HAS CHANGED");
    reader.SkipTo("\nThe fingerprint for the ");
    key.keyType = reader.UpTo(" key sent by the remote host is\n");
    key.fingerprint = reader.UpTo(".\nPlease contact your system administrator.\n");
    reader.SkipTo(" to get rid of this message.\nOffending ");
    // "Offending key in FILE", or "Offending ED25519 key in FILE".
    reader.SkipTo("key in ");
    key.knownHostsFile = reader.UpTo("\n");
    const size_t end = text.find(" has changed and you have requested strict checking.");
    if (!reader.Ok() || end == std::string::npos)
        return std::nullopt;
    // "RSA host key for H has changed", or "Host key for H has changed".
    const size_t start = text.rfind("ost key for ", end);
    if (start == std::string::npos || start + 12 >= end)
        return std::nullopt;
    key.host = text.substr(start + 12, end - start - 12);
    key.knownHostsFile = WithoutLineNumber(key.knownHostsFile);
    return key;
}

bool HasTooManyAuthenticationFailures(const std::string& serverText)
{
    return Contains(serverText, "Too many authentication failures");
}

std::optional<DomainError> SSHConnectFailure(const std::string& serverText)
{
    // The reasons are the C library's texts (strerror, gai_strerror) that
    // ssh puts after its own words.
    struct Cause {
        const char* words;
        DomainError error;
    };
    static const Cause kLookupFailures[] = {
        // EAI_AGAIN: the name servers did not answer for now.
        {"Temporary failure in name resolution", DomainError{kErrorDomainNetDB, -3}},
    };
    static const Cause kConnectFailures[] = {
        {"Connection refused", DomainError::FromErrno(ECONNREFUSED)},
        {"Connection timed out", DomainError::FromErrno(ETIMEDOUT)},
        {"No route to host", DomainError::FromErrno(EHOSTUNREACH)},
        {"Network is unreachable", DomainError::FromErrno(ENETUNREACH)},
    };
    // The line that holds the words, from them to its end.
    const auto lineOf = [&serverText](std::string_view words) -> std::optional<std::string_view> {
        const size_t start = serverText.find(words);
        if (start == std::string::npos)
            return std::nullopt;
        return std::string_view(serverText).substr(start, serverText.find('\n', start) - start);
    };
    if (const std::optional<std::string_view> line = lineOf("Could not resolve hostname ")) {
        for (const Cause& cause : kLookupFailures)
            if (Contains(*line, cause.words))
                return cause.error;
        return transport::kLookupFoundNothing;
    }
    if (const std::optional<std::string_view> line = lineOf("connect to host ")) {
        for (const Cause& cause : kConnectFailures)
            if (Contains(*line, cause.words))
                return cause.error;
    }
    return std::nullopt;
}
