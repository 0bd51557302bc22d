/*
 * Decodes a prompt message of six length-prefixed texts from a byte buffer that may still be
 * filling. The result tells the caller whether the message is ready, more bytes are needed, or the
 * data can never become valid. Fields packs raw texts, so the tests can build messages the encoder
 * would not.
 */
#include "model/ssh_prompt_message.h"

#include <gtest/gtest.h>

namespace {

std::string Fields(std::initializer_list<std::string> texts)
{
    std::string out;
    for (const auto& text : texts)
        SSHPromptWriteString(out, text);
    return out;
}

TEST(SSHPromptMessage, ReadsTheFieldsInOrder)
{
    SSHPromptMessage message;
    // Bytes after the sixth field do not spoil a complete message.
    ASSERT_EQ(DecodeSSHPromptMessage(Fields({"7", "reply.port", "16SSHPromptMessage", "Password:", "4242", "t0k"}) +
                                         "ignored",
                                     message),
              FieldsResult::Complete);
    EXPECT_EQ(message.senderNumber, 7);
    EXPECT_EQ(message.replyPortName, "reply.port");
    EXPECT_EQ(message.prompt, "Password:");
    EXPECT_EQ(message.sshPid, 4242);
    EXPECT_EQ(message.token, "t0k");

    SSHPromptMessage empty{-3, "", "", 9, ""};
    // Decodes into the message used above, so its old prompt must be overwritten by the empty one.
    ASSERT_EQ(DecodeSSHPromptMessage(EncodeSSHPromptMessage(empty), message), FieldsResult::Complete);
    EXPECT_EQ(message.senderNumber, -3);
    EXPECT_EQ(message.prompt, "");
}

TEST(SSHPromptMessage, WaitsForMissingBytesAndRefusesBadFields)
{
    const std::string whole = EncodeSSHPromptMessage({1, "r", "question?", 12, "token"});
    SSHPromptMessage message;
    // Cuts the message at each length short of the whole, including inside a length prefix; none
    // of them may be reported as invalid.
    for (size_t size = 0; size < whole.size(); ++size)
        ASSERT_EQ(DecodeSSHPromptMessage(whole.substr(0, size), message), FieldsResult::NeedMore) << size;

    EXPECT_EQ(DecodeSSHPromptMessage(Fields({"1", "r", "OtherMessage", "q", "12", "t"}), message),
              FieldsResult::Invalid);
    EXPECT_EQ(DecodeSSHPromptMessage(Fields({"x", "r", "16SSHPromptMessage", "q", "12", "t"}), message),
              FieldsResult::Invalid);
    // The process number has to fit 32 bits, which 99999999999 does not.
    EXPECT_EQ(DecodeSSHPromptMessage(Fields({"1", "r", "16SSHPromptMessage", "q", "99999999999", "t"}), message),
              FieldsResult::Invalid);
    // A length that claims far more than any prompt is refused before its bytes come.
    EXPECT_EQ(DecodeSSHPromptMessage(std::string("\x00\x00\x00\x01\x00\x00\x00\x00", 8), message),
              FieldsResult::Invalid);
}

TEST(SSHPromptMessage, NumbersPortNamesAndAnswers)
{
    int32_t value = 0;
    // Parsing skips leading blanks and stops at the first non-digit, but at least one digit is
    // required.
    EXPECT_TRUE(ReadPromptNumber(" 12abc", value));
    EXPECT_EQ(value, 12);
    EXPECT_TRUE(ReadPromptNumber("-5", value));
    EXPECT_EQ(value, -5);
    EXPECT_FALSE(ReadPromptNumber("", value));
    EXPECT_FALSE(ReadPromptNumber("abc", value));

    EXPECT_EQ(SSHPromptPortName(513), "com.ludralabs.Ludra.SSHPrompt.513");
    std::string answer;
    SSHPromptWriteString(answer, "yes");
    EXPECT_EQ(answer, std::string("\x00\x00\x00\x00\x00\x00\x00\x03yes", 11));
}

}  // namespace
