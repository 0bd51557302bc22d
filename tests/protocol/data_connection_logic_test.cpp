// Choosing between passive and active data connections, retrying and the
// reported error; reading "PASV" and "EPSV" replies; the active-mode port.
#include "prefs/preferences_table.h"
#include "protocol/ftp/data_connection_logic.h"
#include "protocol/ftp/ftp.h"
#include "protocol/ftp/ftp_errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace ftp_errors;

class DataConnectionChoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        DataConnectionLogic::ResetProcessCounters();
        UseDataConnectionMagic.Set(true);
        PreferPassiveMode.Set(true);
    }
    void TearDown() override { DataConnectionLogic::ResetProcessCounters(); }

    // One attempt in the mode ChooseMode picks; true when it was passive.
    bool Attempt(bool succeeds)
    {
        const bool passive = logic.ChooseMode(false);
        passive ? logic.SendingPASVCommand() : logic.SendingPORTCommand();
        if (succeeds) {
            logic.Succeeded();
        } else {
            logic.Failed(kDataConnectionModeUnknown, "425 Can't open data connection", 20);
        }
        return passive;
    }

    DataConnectionLogic logic;
};

TEST_F(DataConnectionChoice, FreshConnectionFollowsThePreferenceThenSwitchesAndStopsWithTheFirstError)
{
    logic.Reset();
    EXPECT_TRUE(Attempt(false));
    DomainError error;
    char text[DataConnectionLogic::kTextSize] = {};
    ASSERT_TRUE(logic.ShouldRetry(false, false, &error, text));
    EXPECT_FALSE(Attempt(false));  // active after the passive failure
    EXPECT_FALSE(logic.ShouldRetry(false, false, &error, text));
    EXPECT_EQ(error, kPassiveFailed);
    EXPECT_STREQ(text, "425 Can't open data connection");

    DataConnectionLogic other;
    PreferPassiveMode.Set(false);
    DataConnectionLogic::ResetProcessCounters();
    EXPECT_FALSE(other.ChooseMode(false));
}

TEST_F(DataConnectionChoice, NoRetryWhenControlIsLostOrPermissionIsDenied)
{
    logic.Reset();
    Attempt(false);
    DomainError error;
    char text[DataConnectionLogic::kTextSize] = {};
    EXPECT_FALSE(logic.ShouldRetry(true, false, &error, text));

    DataConnectionLogic denied;
    denied.Reset();
    denied.ChooseMode(true);
    denied.SendingPASVCommand();
    denied.Failed(kDataConnectionModeUnknown, "550 Permission denied", 20);
    EXPECT_FALSE(denied.ShouldRetry(false, false, &error, text));
}

TEST_F(DataConnectionChoice, PassiveThatWorkedIsChosenAgain)
{
    for (int i = 0; i < 9; ++i) {
        logic.Reset();
        EXPECT_TRUE(Attempt(true)) << i;
    }
    // 10 successes against 2 failures still outweigh them.
    logic.Reset();
    EXPECT_TRUE(Attempt(true));
    for (int i = 0; i < 2; ++i) {
        logic.Reset();
        EXPECT_TRUE(Attempt(false));
    }
    logic.Reset();
    EXPECT_TRUE(logic.ChooseMode(false));
}

TEST_F(DataConnectionChoice, ActiveStreakProbesPassiveAtDoublingLimits)
{
    // Active mode has worked and passive has never been tried here, so active
    // keeps being chosen, except for the probes.
    PreferPassiveMode.Set(false);
    DataConnectionLogic::ResetProcessCounters();
    DataConnectionLogic active;
    std::vector<int> probes;
    for (int choice = 1; choice <= 40; ++choice) {
        active.Reset();
        const bool passive = active.ChooseMode(false);
        if (passive) {
            probes.push_back(choice);
            active.SendingPASVCommand();
            active.Failed(kDataConnectionModeUnknown, "", 0);  // passive fails, never succeeds
            active.Reset();
        } else {
            active.SendingPORTCommand();
            active.Succeeded();
        }
    }
    // The 12th choice probes (streak 11 above 10); once passive mode has
    // failed here without ever working, the streak no longer probes.
    EXPECT_EQ(probes, std::vector<int>{12});
}

TEST_F(DataConnectionChoice, PassiveFirstErrorIsWordedForThePreference)
{
    logic.Reset();
    logic.ChooseMode(true);
    logic.SendingPASVCommand();
    logic.Failed(kDataConnectionModeUnknown, "", 0);
    DomainError error;
    char text[DataConnectionLogic::kTextSize] = {};
    logic.GetFirstError(&error, text);
    EXPECT_EQ(error, kPassiveFailed);
    PreferPassiveMode.Set(false);
    DataConnectionLogic notPreferred;
    notPreferred.Reset();
    notPreferred.ChooseMode(true);
    notPreferred.SendingPASVCommand();
    notPreferred.Failed(kDataConnectionModeUnknown, "", 0);
    notPreferred.GetFirstError(&error, text);
    EXPECT_EQ(error, kPassiveFailedNotPreferred);
}

TEST_F(DataConnectionChoice, WithoutTheAdaptiveChoiceThePreferenceDecidesAndNothingTimesOut)
{
    UseDataConnectionMagic.Set(false);
    PreferPassiveMode.Set(false);
    EXPECT_FALSE(logic.ChooseMode(false));
    EXPECT_TRUE(logic.ChooseMode(true));
    uint32_t deadline = 0;
    EXPECT_FALSE(logic.TimedOut(&deadline));
    EXPECT_EQ(deadline, static_cast<uint32_t>(INT32_MAX));
    UseDataConnectionMagic.Set(true);
}

struct ReplyCase {
    const char* text;
    bool extended;
    DomainError result;
    uint32_t address;
    uint16_t port;
};

TEST(PassiveReplies, AddressAndPort)
{
    constexpr uint32_t kPeer = 0x7F000001;
    const ReplyCase cases[] = {
        {"Entering Passive Mode (192,168,1,5,19,137)", false, {}, 0xC0A80105, 5001},
        {"Entering Passive Mode (127,0,0,1,19,393)", false, {}, 0x7F000001, 5001},
        {"Entering Extended Passive Mode (|||6446|)", true, {}, kPeer, 6446},
        // The port is the last field, not the first number of the text.
        {"229 mode 2 Entering Extended Passive Mode (|||6446|)", true, {}, kPeer, 6446},
        {"Entering Extended Passive Mode (|1|10.0.0.2|6446|)", true, {}, 0x0A000002, 6446},
        {"Entering Extended Passive Mode (!!!40000!)", true, {}, kPeer, 40000},
        {"Entering Extended Passive Mode (|2|::1|6446|)", true, kUnexpectedReply, 0, 0},
        {"Entering Extended Passive Mode (|||0|)", true, kUnexpectedReply, 0, 0},
        {"Entering Extended Passive Mode (|||70000|)", true, kUnexpectedReply, 0, 0},
        {"Entering Extended Passive Mode (|||)", true, kUnexpectedReply, 0, 0},
        {"", true, kUnexpectedReply, 0, 0},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.text);
        uint32_t address = 0;
        uint16_t port = 0;
        const DomainError result =
            c.extended ? ParseEPSVReply(c.text, kPeer, &address, &port) : ParsePASVReply(c.text, &address, &port);
        EXPECT_EQ(result, c.result);
        if (result) continue;
        EXPECT_EQ(address, c.address);
        EXPECT_EQ(port, c.port);
    }
}

TEST(ActiveModePort, RangeFromThePreferences)
{
    const struct {
        uint16_t minimum, maximum, low, high;
    } cases[] = {
        {1024, 65535, 0, 0}, {1025, 65535, 0, 0}, {40000, 40000, 40000, 40000},
        {50000, 40000, 0, 0}, {80, 2000, 0, 0},   {40000, 40010, 40000, 40010},
    };
    for (const auto& c : cases) {
        DataPortMin.Set(c.minimum);
        DataPortMax.Set(c.maximum);
        for (int i = 0; i < 50; ++i) {
            const uint16_t port = pick_random_port();
            EXPECT_GE(port, c.low);
            EXPECT_LE(port, c.high);
        }
    }
    DataPortMin.Set(1024);
    DataPortMax.Set(65535);
}

}  // namespace
