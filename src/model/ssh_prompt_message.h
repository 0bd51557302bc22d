// The ssh prompt exchange between the askpass helper and the application.
// Every field is a sized text (sized_text.h): an eight-byte big-endian length
// and that many bytes. A prompt is, in order: the sender number, the reply
// port name, the message type name "16SSHPromptMessage", ssh's prompt, the
// ssh process id, and the connection's askpass token; numbers travel as
// decimal text. The answer is one field, sent back on the same connection.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

inline constexpr const char* kSSHPromptMessageType = "16SSHPromptMessage";

// The name of the prompt port of process `number`:
// "com.ludralabs.Ludra.SSHPrompt." and the number in decimal.
std::string SSHPromptPortName(int32_t number);
std::string SSHPromptPortNameForThisProcess();
// The port as a Unix-domain socket in the private runtime folder.
std::filesystem::path SSHPromptSocketPath(int32_t number);

struct SSHPromptMessage {
    int32_t senderNumber = 0;
    std::string replyPortName;
    std::string prompt;
    int32_t sshPid = 0;
    std::string token;
};

// Where an answer to one prompt goes; it is sent at most once.
class SSHReplyPort {
public:
    virtual ~SSHReplyPort() = default;
    virtual void Send(const std::string& answer) = 0;
};

// The sender of a prompt, copied freely; the copies share the reply port.
struct MessageSender {
    int32_t senderNumber = 0;
    std::string replyPortName;
    std::shared_ptr<SSHReplyPort> replyPort;
};

// One field: the length of text, then its bytes.
void SSHPromptWriteString(std::string& out, const std::string& text);

std::string EncodeSSHPromptMessage(const SSHPromptMessage& message);

enum class FieldsResult { Complete, NeedMore, Invalid };

// Splits the first `count` fields off `bytes`. NeedMore while the bytes end
// inside them; Invalid when a field claims more than `maxFieldSize`. Bytes
// after the last field are left alone.
FieldsResult ReadSizedFields(const std::string& bytes, size_t count, size_t maxFieldSize,
                             std::vector<std::string>& fields);

// Reads a prompt's six fields; Invalid also for a type name other than
// "16SSHPromptMessage" or a number field that is no 32-bit decimal number.
FieldsResult DecodeSSHPromptMessage(const std::string& bytes, SSHPromptMessage& message);

// A number field: leading white space and a sign allowed, anything after the
// digits ignored; false when there are no digits or it does not fit 32 bits.
bool ReadPromptNumber(const std::string& text, int32_t& value);
