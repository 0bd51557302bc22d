/*
 * Checks one-time-password responses against fixed answers for two challenge forms: the otp form
 * names its hash in the challenge, while the S/Key form takes it from a flag, true for MD5 and
 * false for MD4. The vector table drives the otp test, and its last row supplies the answers the
 * S/Key test repeats. The remaining tests cover pass phrases with high bits and challenges that
 * must give an empty string.
 */
#include "protocol/ftp/one_time_password.h"

#include <gtest/gtest.h>

namespace {

// Answers are 16 upper-case hex digits without blanks, compared as text, so a change of case or
// spacing fails.
struct Vector {
    const char* passPhrase;
    const char* seed;
    int count;
    const char* md4;
    const char* md5;
};

// The published test vectors of the one-time-password standard.
const Vector kVectors[] = {
    {"This is a test.", "TeSt", 0, "D1854218EBBB0B51", "9EA2412BDE1ED602"},
    {"This is a test.", "TeSt", 1, "63473EF01CD0B444", "7965E05436F5029F"},
    {"This is a test.", "TeSt", 99, "C5E612776E6C237A", "50FE1962C4965880"},
    {"AbCdEfGhIjK", "alpha1", 0, "50076F47EB1ADE4E", "87066DD9644BF206"},
    {"AbCdEfGhIjK", "alpha1", 1, "65D20D1949B5F7AB", "7CD34C1040ADD14B"},
    {"AbCdEfGhIjK", "alpha1", 99, "D150C82CCE6F62D1", "5AA37A81F212146C"},
    {"OTP's are good", "correct", 0, "849C79D4F6F55388", "F205753943DE4CF9"},
    {"OTP's are good", "correct", 1, "8C0992FB250847B1", "DDCDAC956F234937"},
    {"OTP's are good", "correct", 99, "3FD31DB95C7008E7", "B23838BA486691E4"},
};

TEST(OneTimePassword, OtpChallengesGiveThePublishedResponses)
{
    for (const Vector& v : kVectors) {
        SCOPED_TRACE(std::string(v.seed) + " " + std::to_string(v.count));
        const std::string tail = " " + std::to_string(v.count) + " " + v.seed;
        EXPECT_EQ(ComputeOTPResponse("otp-md4" + tail, v.passPhrase), v.md4);
        // An upper-case algorithm name and an extra word after the seed must leave the answer
        // unchanged.
        EXPECT_EQ(ComputeOTPResponse("OTP-MD5" + tail + " ext", v.passPhrase), v.md5);
    }
}

TEST(OneTimePassword, SKeyChallengesKeepTheSeedsCaseAndDropBrackets)
{
    // The S/Key form keeps the seed as written: a lower-case seed gives the
    // standard's answers, in any bracket style the servers use.
    const char* forms[] = {"s/key 99 correct", "[s/key 99 correct]", "(s/key 99 correct)", "s/key 99/correct"};
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        EXPECT_EQ(ComputeOneTimePasswordResponse(form, "OTP's are good", false), "3FD31DB95C7008E7");
        EXPECT_EQ(ComputeOneTimePasswordResponse(form, "OTP's are good", true), "B23838BA486691E4");
    }
    // Folding TeSt to lower case would give exactly this published answer, so the inequality shows
    // the case was kept.
    EXPECT_NE(ComputeOneTimePasswordResponse("s/key 0 TeSt", "This is a test.", true), "9EA2412BDE1ED602");
}

TEST(OneTimePassword, HighBitsCountOnlyInTheOtpForm)
{
    // 0xE1 without its top bit is 0x61, so the two phrases differ in that bit alone.
    const std::string high = "p\xE1ss";
    const std::string cleared = "p\x61ss";
    EXPECT_EQ(ComputeOneTimePasswordResponse("s/key 5 seed", high, true),
              ComputeOneTimePasswordResponse("s/key 5 seed", cleared, true));
    EXPECT_NE(ComputeOTPResponse("otp-md5 5 seed", high), ComputeOTPResponse("otp-md5 5 seed", cleared));
}

TEST(OneTimePassword, ChallengesOfAnotherFormGiveNoResponse)
{
    EXPECT_EQ(ComputeOTPResponse("otp-sha1 99 correct", "pw"), "");
    EXPECT_EQ(ComputeOTPResponse("otp-md", "pw"), "");
    // A count no real sequence reaches is refused rather than computed.
    EXPECT_EQ(ComputeOTPResponse("otp-md5 99999999999999 seed", "pw"), "");
    // This count fits 32 unsigned bits but exceeds the signed maximum, 2147483647.
    EXPECT_EQ(ComputeOneTimePasswordResponse("s/key 4000000000 seed", "pw", true), "");
}

}  // namespace
