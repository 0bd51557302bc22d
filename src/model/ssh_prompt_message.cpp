#include "model/ssh_prompt_message.h"

#include "platform/folders.h"

#include <cctype>
#include <charconv>
#include <unistd.h>

namespace {

constexpr size_t kLengthBytes = 8;
constexpr size_t kPromptFields = 6;
// ssh's longest questions (a changed address key with two file names) are a
// few hundred bytes; anything far larger is not a prompt.
constexpr size_t kMaxPromptField = 64 * 1024;

}  // namespace

std::string SSHPromptPortName(int32_t number)
{
    return "com.ludralabs.Ludra.SSHPrompt." + std::to_string(number);
}

std::filesystem::path SSHPromptSocketPath(int32_t number)
{
    return platform::RuntimeFolder() / SSHPromptPortName(number);
}

std::string SSHPromptPortNameForThisProcess()
{
    return SSHPromptPortName(int32_t(getpid()));
}

void SSHPromptWriteString(std::string& out, const std::string& text)
{
    uint64_t size = text.size();
    char length[kLengthBytes];
    for (size_t i = kLengthBytes; i-- > 0;) {
        length[i] = char(size & 0xff);
        size >>= 8;
    }
    out.append(length, kLengthBytes);
    out.append(text);
}

std::string EncodeSSHPromptMessage(const SSHPromptMessage& message)
{
    std::string out;
    SSHPromptWriteString(out, std::to_string(message.senderNumber));
    SSHPromptWriteString(out, message.replyPortName);
    SSHPromptWriteString(out, kSSHPromptMessageType);
    SSHPromptWriteString(out, message.prompt);
    SSHPromptWriteString(out, std::to_string(message.sshPid));
    SSHPromptWriteString(out, message.token);
    return out;
}

FieldsResult ReadSizedFields(const std::string& bytes, size_t count, size_t maxFieldSize,
                             std::vector<std::string>& fields)
{
    fields.clear();
    size_t at = 0;
    while (fields.size() < count) {
        if (bytes.size() - at < kLengthBytes)
            return FieldsResult::NeedMore;
        uint64_t length = 0;
        for (size_t i = 0; i < kLengthBytes; ++i)
            length = (length << 8) | uint8_t(bytes[at + i]);
        at += kLengthBytes;
        if (length > maxFieldSize)
            return FieldsResult::Invalid;
        if (bytes.size() - at < length)
            return FieldsResult::NeedMore;
        fields.push_back(bytes.substr(at, size_t(length)));
        at += size_t(length);
    }
    return FieldsResult::Complete;
}

bool ReadPromptNumber(const std::string& text, int32_t& value)
{
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    if (at < text.size() && text[at] == '+')
        ++at;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data() + at, end, value, 10);
    return error == std::errc() && stop != text.data() + at;
}

FieldsResult DecodeSSHPromptMessage(const std::string& bytes, SSHPromptMessage& message)
{
    std::vector<std::string> fields;
    const FieldsResult result = ReadSizedFields(bytes, kPromptFields, kMaxPromptField, fields);
    if (result != FieldsResult::Complete)
        return result;
    if (fields[2] != kSSHPromptMessageType || !ReadPromptNumber(fields[0], message.senderNumber) ||
        !ReadPromptNumber(fields[4], message.sshPid))
        return FieldsResult::Invalid;
    message.replyPortName = fields[1];
    message.prompt = fields[3];
    message.token = fields[5];
    return FieldsResult::Complete;
}
