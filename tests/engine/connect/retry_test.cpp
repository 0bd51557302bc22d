// Retrying a failed step: how many retries a step gets, when the retry
// stays on the connection and when it reconnects, the wait before a
// reconnection and the folder change that brings the window back to the
// failed step. Time runs on the fake clock; the protocol engine is scripted.
#include "engine/connect/retry.h"

#include "engine/window/poll_step.h"

#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "prefs/preferences_table.h"
#include "protocol/sftp/sftp_errors.h"
#include "support/engine/engine_window_test.h"

#include <gtest/gtest.h>

using namespace test_support;
using namespace WindowState;

namespace {

constexpr uint32_t kSecond = 60;
constexpr DomainError kLost{kErrorDomainPOSIX, 54};  // ECONNRESET

class RetryTest : public EngineWindowTest {
protected:
    void SetUp() override
    {
        EngineWindowTest::SetUp();
        DisableAutoRetry.Set(false);
        RetryDelay.Set(5);
        // A download that started now, in its folder.
        tw->cmd_start_tick = fakes.clock->Ticks();
        set_state(tw, GET_RETRIEVING);
        RunPendingWork();
    }
    void TearDown() override
    {
        // A reconnection's real engine must not go out on the network.
        tw->retrying = false;
        set_state(tw, IDLE_DISC);
        tw->protocol.reset();
        EngineWindowTest::TearDown();
    }
    // The download step failing after the command has run `ran` ticks.
    bool Fail(uint32_t ran, bool progress = false, bool hint = false, DomainError error = kLost)
    {
        fakes.clock->Set(tw->cmd_start_tick + ran);
        set_state(tw, GET_RETRIEVING);
        return retry_failed_operation(tw, error, GET_RETRIEVING, false, false, progress, hint);
    }
    // Steps the window until it leaves its present state: the state it
    // went to (the steps of that state do not run).
    int16_t StepUntilStateChanges()
    {
        const int16_t from = tw->ludra_state;
        for (int i = 0; i < 20 && tw->ludra_state == from; ++i) poll_once(tw);
        return tw->ludra_state;
    }
    int RetriesUntilRefused(uint32_t ran)
    {
        int retries = 0;
        while (Fail(ran) && retries < 20) ++retries;
        return retries;
    }
};

TEST_F(RetryTest, RetriesGrowWithHowLongTheCommandRan)
{
    EXPECT_EQ(max_retries_after(0), 3u);
    EXPECT_EQ(max_retries_after(600), 3u);
    EXPECT_EQ(max_retries_after(601), 4u);
    EXPECT_EQ(max_retries_after(7200), 5u);
    EXPECT_EQ(max_retries_after(60001), 6u);

    EXPECT_EQ(RetriesUntilRefused(5 * kSecond), 3);
    EXPECT_FALSE(tw->retrying && tw->retry_count > 3);
}

TEST_F(RetryTest, AStepThatFailsAfterTwoMinutesIsRetriedFiveTimes)
{
    // The elapsed time is measured at the first failure and kept.
    EXPECT_EQ(RetriesUntilRefused(120 * kSecond), 5);
    EXPECT_EQ(tw->retry_count, 5u);
}

TEST_F(RetryTest, ProgressBetweenFailuresIsNeitherCountedNorLimited)
{
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(Fail(kSecond, true));
    EXPECT_EQ(tw->retry_count, 0u);
}

TEST_F(RetryTest, ShortCommandOnALiveConnectionRetriesThroughTheKeepAlive)
{
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Fail(5 * kSecond));
        EXPECT_EQ(tw->ludra_state, RETRY_TICKLING);
        EXPECT_EQ(tw->retry_reconnect_count, 0u);
        EXPECT_EQ(tw->retry_state, GET_RETRIEVING);
        EXPECT_EQ(tw->retry_failed_state, GET_RETRIEVING);
        EXPECT_TRUE(tw->retrying);
    }
    // The keep-alive answers: back to the failed step.
    EXPECT_EQ(StepUntilStateChanges(), GET_RETRIEVING);
}

TEST_F(RetryTest, AbortComesFirstWhenTheTransferMustBeCancelled)
{
    ASSERT_TRUE(retry_failed_operation(tw, kLost, GET_RETRIEVING, true, false, false, false));
    EXPECT_EQ(tw->ludra_state, RETRY_CANCELING);
    EXPECT_EQ(StepUntilStateChanges(), GET_RETRIEVING);
    EXPECT_TRUE(Called("ftp_abort"));
}

TEST_F(RetryTest, LongCommandReconnectsOnItsSecondFailure)
{
    ASSERT_TRUE(Fail(60 * kSecond));
    EXPECT_EQ(tw->ludra_state, RETRY_TICKLING);
    ASSERT_TRUE(Fail(61 * kSecond));
    EXPECT_EQ(tw->ludra_state, RETRY_WAITING_TO_RECONNECT);
    EXPECT_EQ(tw->retry_reconnect_count, 1u);
}

TEST_F(RetryTest, ConnectionDownOrForcedReconnectsAtOnce)
{
    protocol->connected = false;
    ASSERT_TRUE(Fail(kSecond));
    EXPECT_EQ(tw->ludra_state, RETRY_WAITING_TO_RECONNECT);
    EXPECT_FALSE(tw->sent_saved_password);
    // A new, unconnected engine (a real one, where the scripted one was; the
    // new one may take the old one's address).
    ASSERT_TRUE(tw->protocol);
    EXPECT_EQ(dynamic_cast<ScriptedProtocol*>(tw->protocol.get()), nullptr);
}

TEST_F(RetryTest, RefusedRetriesLeaveTheWindowAlone)
{
    struct Case {
        const char* what;
        bool disabled;
        bool folderKnown;
        DomainError error;
    };
    const Case cases[] = {
        {"auto-retry off", true, true, kLost},
        {"no folder to return to", false, false, kLost},
        {"SFTP permission error", false, true, SFTP_PERMISSION_DENIED_ERR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DisableAutoRetry.Set(c.disabled);
        set_state(tw, GET_RETRIEVING);
        tw->retry_work_dir_valid = c.folderKnown;
        EXPECT_FALSE(retry_failed_operation(tw, c.error, GET_RETRIEVING, false, false, true, false));
        EXPECT_EQ(tw->ludra_state, GET_RETRIEVING);
        EXPECT_FALSE(tw->retrying);
    }
}

TEST_F(RetryTest, ReconnectionWaitsTheRetryDelay)
{
    protocol->connected = false;
    ASSERT_TRUE(Fail(kSecond));
    ASSERT_EQ(tw->ludra_state, RETRY_WAITING_TO_RECONNECT);
    auto* waiting = new ScriptedProtocol;  // stands in for the new engine
    waiting->answers["ftp_prepare"] = DomainError(kErrorDomainMacOS, 1);
    tw->protocol.reset(waiting);
    set_protocol_callbacks(tw);
    RunPendingWork();
    fakes.clock->Advance(5 * kSecond - 1);
    EXPECT_EQ(tw->ludra_state, RETRY_WAITING_TO_RECONNECT);
    fakes.clock->Advance(1);
    RunPendingWork();
    EXPECT_EQ(tw->ludra_state, CONNECTING);
}

TEST_F(RetryTest, ZeroRetryDelayReconnectsOnTheFirstPoll)
{
    RetryDelay.Set(0);
    protocol->connected = false;
    ASSERT_TRUE(Fail(kSecond));
    step_retry_waiting_to_reconnect(tw);
    EXPECT_EQ(tw->ludra_state, CONNECTING);
}

TEST_F(RetryTest, ReconnectionWithoutAnEngineFailsTheAttempt)
{
    RetryDelay.Set(0);
    protocol->connected = false;
    ASSERT_TRUE(Fail(kSecond));
    tw->protocol.reset();  // as when no engine could be made
    tw->connect_error = DomainError::FromOSStatus(-108);
    step_retry_waiting_to_reconnect(tw);
    EXPECT_EQ(tw->ludra_state, CONNECTING_FAILED);
}

TEST_F(RetryTest, BackInTheFolderTheFailedStepRunsAgain)
{
    ASSERT_TRUE(Fail(kSecond));
    SetTextField(tw->work_dir, "/elsewhere");
    set_state(tw, RETRY_CHANGING_DIR);
    tw->upload_completed = true;
    step_retry_changing_dir(tw);
    EXPECT_EQ(tw->ludra_state, GET_RETRIEVING);
    EXPECT_FALSE(tw->upload_completed);
    EXPECT_TRUE(Called("ftp_cwd"));

    // A folder that cannot be entered again ends the command and the connection.
    protocol = ConnectTestWindow(tw);
    ASSERT_TRUE(Fail(kSecond));
    protocol->answers["ftp_cwd"] = DomainError(kErrorDomainMacOS, -30006);
    set_state(tw, RETRY_CHANGING_DIR);
    step_retry_changing_dir(tw);
    EXPECT_LE(tw->ludra_state, IDLE_DISC);
    EXPECT_FALSE(tw->retrying);
}

}  // namespace
