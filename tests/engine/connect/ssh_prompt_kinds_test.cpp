/*
 * Feeds sample ssh output to the functions that sort prompts into kinds and pull host, address,
 * key type, fingerprint and known_hosts path out of host key messages. Sorting gives a kind for
 * any sample, with Other for the rest, while the readers give nothing when a part they need is
 * absent. Detecting a changed-key warning is separate from reading it, and the first can succeed
 * where the second fails. The multi-line samples that must be read are tried with LF and with CR
 * LF line ends and must give the same values.
 */
#include "engine/connect/ssh_prompt_kinds.h"

#include <gtest/gtest.h>

namespace {

// Each text also reads with CR LF line ends.
std::string WithCarriageReturns(const std::string& text)
{
    // Expects text with bare LF: "a\n" becomes "a\r\n", but text that already has CR LF would get
    // a second CR.
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

TEST(SSHPromptKinds, KindOfEachPrompt)
{
    // The rows fix that "password" counts with either first letter and anywhere in the text, even
    // when more words follow its colon, and that an empty prompt is a kind too, not an error.
    const struct {
        const char* prompt;
        SSHPromptKind kind;
    } cases[] = {
        {"user@127.0.0.1's password: ", SSHPromptKind::Password},
        {"(user@127.0.0.1) Password: ", SSHPromptKind::Password},
        {"Password for user@host: ", SSHPromptKind::Password},
        {"Enter passphrase for key '/home/u/.ssh/id_ed25519': ", SSHPromptKind::PassphraseOrPasscode},
        {"Enter PASSCODE:", SSHPromptKind::PassphraseOrPasscode},
        {"The authenticity of host 'h (1.2.3.4)' can't be established.\n", SSHPromptKind::HostKeySeenFirst},
        {"Warning: the ECDSA host key for 'h' differs from the key for the IP address '1.2.3.4'\n",
         SSHPromptKind::HostKeyDiffersForAddress},
        {"Verification code: ", SSHPromptKind::Other},
        {"password: lowercase and no colon after", SSHPromptKind::Password},
        {"", SSHPromptKind::Other},
    };
    for (const auto& test : cases)
        EXPECT_EQ(SSHPromptKindOf(test.prompt), test.kind) << test.prompt;
}

TEST(SSHPromptKinds, ReadsSeenFirstQuestions)
{
    // The older wording offers just yes or no and has no line between the fingerprint and the
    // question.
    const std::string older =
        "The authenticity of host 'files.example (10.0.0.5)' can't be established.\n"
        "RSA key fingerprint is SHA256:abc+/def.\n"
        "Are you sure you want to continue connecting (yes/no)? ";
    // The newer wording adds a line before the question and a third answer. Host and address are
    // in brackets with a port, and both must come back whole, brackets and port included.
    const std::string current =
        "The authenticity of host '[127.0.0.1]:2222 ([127.0.0.1]:2222)' can't be established.\n"
        "ED25519 key fingerprint is SHA256:Xy1zQ.\n"
        "This key is not known by any other names.\n"
        "Are you sure you want to continue connecting (yes/no/[fingerprint])? ";
    for (const std::string& text : {older, WithCarriageReturns(older)}) {
        const auto key = ReadSeenFirstHostKey(text);
        // The lines below dereference key, so an unread text has to end the test here.
        ASSERT_TRUE(key);
        EXPECT_EQ(key->host, "files.example");
        EXPECT_EQ(key->address, "10.0.0.5");
        EXPECT_EQ(key->keyType, "RSA");
        // The sentence's full stop is not part of the fingerprint: "SHA256:abc+/def." is read as
        // "SHA256:abc+/def". With CR LF ends the CR must be left out too.
        EXPECT_EQ(key->fingerprint, "SHA256:abc+/def");
    }
    for (const std::string& text : {current, WithCarriageReturns(current)}) {
        const auto key = ReadSeenFirstHostKey(text);
        ASSERT_TRUE(key);
        EXPECT_EQ(key->host, "[127.0.0.1]:2222");
        EXPECT_EQ(key->address, "[127.0.0.1]:2222");
        EXPECT_EQ(key->keyType, "ED25519");
        EXPECT_EQ(key->fingerprint, "SHA256:Xy1zQ");
    }
    // A question that offers other answers, or lacks a part, is not read.
    EXPECT_FALSE(ReadSeenFirstHostKey(older.substr(0, older.size() - 11) + "(yes/no/maybe)? "));
    // Here both the address in parentheses and the fingerprint line are absent, though the first
    // words and the question are in order.
    EXPECT_FALSE(ReadSeenFirstHostKey("The authenticity of host 'h' can't be established.\n"
                                      "Are you sure you want to continue connecting (yes/no)? "));
}

TEST(SSHPromptKinds, ReadsAddressKeyWarnings)
{
    // The key type varies only to show that the reader accepts different ones; the values checked
    // below are the same for both.
    for (const char* type : {"RSA", "ED25519"}) {
        const std::string text = std::string("Warning: the ") + type +
                                 " host key for 'files.example' differs from the key for the IP address "
                                 "'10.0.0.5'\nOffending key for IP in /home/u/.ssh/known_hosts:3\n"
                                 "Matching host key in /home/u/.ssh/known_hosts:7\n"
                                 "Are you sure you want to continue connecting (yes/no)? ";
        for (const std::string& variant : {text, WithCarriageReturns(text)}) {
            const auto key = ReadAddressHostKey(variant);
            ASSERT_TRUE(key) << type;
            EXPECT_EQ(key->host, "files.example");
            EXPECT_EQ(key->address, "10.0.0.5");
            // The line number after the path is dropped: "/home/u/.ssh/known_hosts:3" gives
            // "/home/u/.ssh/known_hosts".
            EXPECT_EQ(key->knownHostsFile, "/home/u/.ssh/known_hosts");
        }
    }
    // Host and address are both present, but without the "Offending key" line there is no file to
    // name, so the whole reading fails.
    EXPECT_FALSE(ReadAddressHostKey("Warning: the RSA host key for 'h' differs from the key for the IP address "
                                    "'a'\nAre you sure you want to continue connecting (yes/no)? "));
}

const std::string kBanner =
    "@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@\n"
    "@    WARNING: REMOTE HOST IDENTIFICATION HAS CHANGED!     @\n"
    "@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@\n"
    "IT IS POSSIBLE THAT SOMEONE IS DOING SOMETHING NASTY!\n"
    "Someone could be eavesdropping on you right now (man-in-the-middle attack)!\n";

TEST(SSHPromptKinds, ReadsChangedHostKeyWarnings)
{
    // In this wording the "Offending key in" line carries no key type; the type stands in the
    // fingerprint line and before "host key for files.example has changed".
    const std::string older = kBanner +
                              "It is also possible that the RSA host key has just been changed.\n"
                              "The fingerprint for the RSA key sent by the remote host is\n"
                              "SHA256:old+fp.\n"
                              "Please contact your system administrator.\n"
                              "Add correct host key in /home/u/.ssh/known_hosts to get rid of this message.\n"
                              "Offending key in /home/u/.ssh/known_hosts:2\n"
                              "RSA host key for files.example has changed and you have requested strict checking.\n"
                              "Host key verification failed.\n";
    // Here the "Offending" line names the type, the closing sentence begins with "Host key for",
    // and ssh-keygen advice stands between the two.
    const std::string current =
        kBanner +
        "It is also possible that a host key has just been changed.\n"
        "The fingerprint for the ED25519 key sent by the remote host is\n"
        "SHA256:new/fp.\n"
        "Please contact your system administrator.\n"
        "Add correct host key in /home/u/.ssh/known_hosts to get rid of this message.\n"
        "Offending ED25519 key in /home/u/.ssh/known_hosts:3\n"
        "  remove with:\n"
        "  ssh-keygen -f \"/home/u/.ssh/known_hosts\" -R \"[127.0.0.1]:2222\"\n"
        "Host key for [127.0.0.1]:2222 has changed and you have requested strict checking.\n"
        "Host key verification failed.\n";
    const struct {
        // A std::string, since WithCarriageReturns returns a temporary and a plain pointer into it
        // would dangle once the table is built.
        std::string text;
        const char* host;
        const char* type;
        const char* fingerprint;
    } cases[] = {
        {older, "files.example", "RSA", "SHA256:old+fp"},
        {WithCarriageReturns(older), "files.example", "RSA", "SHA256:old+fp"},
        {current, "[127.0.0.1]:2222", "ED25519", "SHA256:new/fp"},
        {WithCarriageReturns(current), "[127.0.0.1]:2222", "ED25519", "SHA256:new/fp"},
    };
    for (const auto& test : cases) {
        EXPECT_TRUE(HasChangedHostKeyWarning(test.text));
        const auto key = ReadChangedHostKey(test.text);
        ASSERT_TRUE(key) << test.text;
        EXPECT_EQ(key->host, test.host);
        EXPECT_EQ(key->keyType, test.type);
        EXPECT_EQ(key->fingerprint, test.fingerprint);
        EXPECT_EQ(key->knownHostsFile, "/home/u/.ssh/known_hosts");
    }
    // Without its "Offending ... key in" line the warning is not read.
    std::string cut = current;
    // Erases from "Offending" up to "  remove with", which is exactly that one line with its line
    // end. The path still occurs in the "Add correct host key" and ssh-keygen lines, and the
    // reader must not take it from there.
    cut.erase(cut.find("Offending"), cut.find("  remove with") - cut.find("Offending"));
    // The warning is still recognised although its details can't be read, so a caller has to
    // handle a true here together with an empty reading.
    EXPECT_TRUE(HasChangedHostKeyWarning(cut));
    EXPECT_FALSE(ReadChangedHostKey(cut));
    EXPECT_FALSE(HasChangedHostKeyWarning("Permission denied (publickey,password).\n"));
}

TEST(SSHPromptKinds, TooManyAuthenticationFailures)
{
    // The phrase counts in the middle of a line, after the address, port and code that ssh puts
    // before it.
    EXPECT_TRUE(HasTooManyAuthenticationFailures(
        "Received disconnect from 127.0.0.1 port 2222:2: Too many authentication failures\r\n"));
    EXPECT_FALSE(HasTooManyAuthenticationFailures("Permission denied (password).\n"));
}

}  // namespace
