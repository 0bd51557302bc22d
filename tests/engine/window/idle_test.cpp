// An idle connected window: keep-alives, the idle disconnect, the return to
// idle at the end of a step sequence, and the retirement of a detached
// protocol engine. Time runs on the fake clock.
#include "engine/window/idle.h"

#include "core/error_handler.h"
#include "engine/window/disconnect.h"
#include "engine/window/poll_step.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "prefs/preferences_table.h"
#include "support/engine/engine_window_test.h"
#include "support/headless_services.h"

#include <gtest/gtest.h>

using namespace test_support;

namespace {

// The fake clock counts in ticks, 60 to the second, so 55 seconds is 3300 ticks and a check at one
// tick less still falls before the deadline.
constexpr uint32_t kSecond = 60;

class IdleTest : public EngineWindowTest {
protected:
    void SetUp() override
    {
        // This runs before the base fixture's set-up, so whatever that set-up opens already sees
        // the preference switched off.
        TickleServer.Set(false);
        EngineWindowTest::SetUp();
    }
    void TearDown() override
    {
        // The flag is a global that the notification test leaves set, so it is put back here for
        // the tests that follow.
        ApplicationIsInBackground = false;
        EngineWindowTest::TearDown();
    }
    // The count is taken from the recorded engine calls and keeps growing through a test, so each
    // expectation gives a running total.
    int KeepAlives() { return int(EngineCallsStartingWith("ftp_tickle").size()); }
};

TEST_F(IdleTest, KeepAliveGoesOut55SecondsAfterTheWindowBecameIdle)
{
    // Tick 3299 is still too early and tick 3300 sends the first keep-alive. The second follows at
    // 6600, a full 55 seconds after the first.
    fakes.clock->Advance(55 * kSecond - 1);
    EXPECT_EQ(KeepAlives(), 0);
    fakes.clock->Advance(1);
    EXPECT_EQ(KeepAlives(), 1);
    EXPECT_EQ(tw->ludra_state, WindowState::IDLE);
    fakes.clock->Advance(55 * kSecond);
    EXPECT_EQ(KeepAlives(), 2);
}

TEST_F(IdleTest, WithoutTickleServerTheConnectionClosesAfterFiveIdleMinutes)
{
    // By tick 17999 keep-alives have gone out at 3300, 6600, 9900, 13200 and 16500, which makes
    // five. The sixth would be due at 19800, after the disconnect at 18000.
    fakes.clock->Advance(5 * 60 * kSecond - 1);
    EXPECT_EQ(KeepAlives(), 5);  // keep-alives do not restart the idle time
    EXPECT_EQ(tw->ludra_state, WindowState::IDLE);
    fakes.clock->Advance(1);
    EXPECT_EQ(tw->ludra_state, WindowState::IDLE_DISC);
    EXPECT_FALSE(tw->protocol);
    // Closed, the window sleeps until it is asked.
    fakes.clock->Advance(10 * 60 * kSecond);
    EXPECT_EQ(fakes.clock->PendingTimers(), 0u);
}

TEST_F(IdleTest, WithTickleServerAnIdleWindowStaysConnected)
{
    TickleServer.Set(true);
    // Thirty minutes are 1800 seconds, and 32 keep-alives take up 1760 of them, so the 33rd is not
    // yet due.
    fakes.clock->Advance(30 * 60 * kSecond);
    EXPECT_EQ(tw->ludra_state, WindowState::IDLE);
    EXPECT_EQ(KeepAlives(), 32);
    TickleServer.Set(false);
}

TEST_F(IdleTest, AKeepAliveInProgressWaitsForItsEngineWithoutPollingAgain)
{
    // A queued answer serves one call, unlike an entry in answers, which is given every time. The
    // first keep-alive therefore stays in progress and the repeated call succeeds.
    protocol->queued["ftp_tickle"] = {kDomainErrorInProgress};
    fakes.clock->Advance(55 * kSecond);
    EXPECT_EQ(tw->ludra_state, WindowState::TICKLING);
    EXPECT_EQ(RunPendingWork(), 0);  // the engine cancelled the next poll
    EXPECT_EQ(KeepAlives(), 1);
    // The callback context is the window's id, so this takes the same way back to the window as an
    // engine would. The second recorded call asks after the same keep-alive; no further 55 seconds
    // have passed.
    poll_by_id(protocol->CallbackContext());  // the engine's wake-now: the answer is in
    RunPendingWork();
    EXPECT_EQ(KeepAlives(), 2);
    EXPECT_EQ(tw->ludra_state, WindowState::IDLE);
}

TEST_F(IdleTest, AFailedKeepAliveClosesTheConnection)
{
    // The failure is handled within the same advance of the clock: the window is already closed
    // when the state is read.
    protocol->answers["ftp_tickle"] = DomainError::FromOSStatus(-30001);
    fakes.clock->Advance(55 * kSecond);
    EXPECT_EQ(tw->ludra_state, WindowState::IDLE_DISC);
}

TEST_F(IdleTest, ALostConnectionClosesQuietlyAndAFailedCheckIsReportedFirst)
{
    protocol->connectionLost = true;
    poll_once(tw);
    EXPECT_EQ(tw->ludra_state, WindowState::IDLE_DISC);
    EXPECT_TRUE(EngineCallsStartingWith("ErrorSheet").empty());

    // Closing took the first engine away from the window, so the second half needs a new one, and
    // protocol must point to it before its answers are scripted.
    protocol = ConnectTestWindow(tw);
    protocol->answers["ftp_connection_lost"] = DomainError::FromOSStatus(-30000);
    poll_once(tw);
    EXPECT_EQ(EngineCallsStartingWith("ErrorSheet"), std::vector<std::string>{"ErrorSheet -30000 "});
    EXPECT_EQ(tw->ludra_state, WindowState::IDLE_DISC);
}

TEST_F(IdleTest, RetiredEngineLogsOutAndIsDroppedWithin30Seconds)
{
    // This answer stays in place for all the calls, so logging out never finishes and only the
    // time limit can end it.
    protocol->answers["ftp_quit"] = kDomainErrorInProgress;  // the server never answers
    disconnect_window(tw, false, false, false);
    EXPECT_FALSE(tw->protocol);
    EXPECT_TRUE(EngineCallsStartingWith("ftp_quit").empty());
    // The disconnect itself only detaches the engine. Its first log-out call comes a second later
    // and is repeated once a second.
    fakes.clock->Advance(kSecond);
    EXPECT_EQ(EngineCallsStartingWith("ftp_quit").size(), 1u);
    EXPECT_EQ(protocol->CallbackContext(), 0u);  // it no longer reaches the window
    fakes.clock->Advance(28 * kSecond);
    EXPECT_TRUE(EngineCallsStartingWith("ftp_reset").empty());
    // After 29 seconds there were 29 log-out calls and no reset. The thirtieth second brings the
    // last log-out call and the reset. From here only the recorded calls are read, not the retired
    // engine.
    fakes.clock->Advance(kSecond);  // 30 seconds after the disconnect
    EXPECT_EQ(EngineCallsStartingWith("ftp_reset").size(), 1u);
    EXPECT_EQ(EngineCallsStartingWith("ftp_quit").size(), 30u);
}

TEST_F(IdleTest, AnEngineDetachedFromABusyWindowIsResetWithoutLoggingOut)
{
    // The state has to be set before the disconnect, as it decides how the engine is retired: here
    // the reset comes after one second, not thirty.
    set_state(tw, WindowState::GET_RETRIEVING);
    disconnect_window(tw, false, false, false);
    fakes.clock->Advance(kSecond);
    EXPECT_TRUE(EngineCallsStartingWith("ftp_quit").empty());
    EXPECT_EQ(EngineCallsStartingWith("ftp_reset").size(), 1u);
}

TEST_F(IdleTest, GoIdleReadsWhatTheWindowIsMissingFirst)
{
    struct Case {
        bool infoValid, workDirValid, listValid;
        int16_t expected;
    };
    // Each of the first three rows lacks one thing only, so the table shows what each gap leads to
    // but not which is read first when several are missing.
    const Case cases[] = {
        {false, true, true, WindowState::GETTING_INFO},
        {true, false, true, WindowState::GETTING_WD},
        {true, true, false, WindowState::GETTING_LIST},
        {true, true, true, WindowState::IDLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Each row starts from a state that no row expects, so a call that left the state alone
        // would fail.
        set_state(tw, WindowState::DELETING_FILE);
        tw->info_valid = c.infoValid;
        tw->work_dir_valid = c.workDirValid;
        tw->file_list_valid = c.listValid;
        go_idle(tw, false);
        EXPECT_EQ(tw->ludra_state, c.expected);
    }
    EXPECT_EQ(tw->mAnnex->folder_history.front(), "/home/tester");
}

TEST_F(IdleTest, GoIdleNotifiesOnlyInTheBackground)
{
    NotifyOptions.Set(1);
    // Earlier records are dropped so that the counts below start from zero.
    ClearRecordedCalls();
    set_state(tw, WindowState::DELETING_FILE);
    go_idle(tw, true);
    EXPECT_TRUE(RecordedNotifications().empty());

    ApplicationIsInBackground = true;
    set_state(tw, WindowState::DELETING_FILE);
    go_idle(tw, true);
    ASSERT_EQ(RecordedNotifications().size(), 1u);
    EXPECT_EQ(RecordedNotifications()[0].notifyKind, 1);

    // The total stays at one because the notification is held back while the queue still has
    // commands.
    fakes.glue->queuedCommands = true;  // more work waits: no notification
    set_state(tw, WindowState::DELETING_FILE);
    go_idle(tw, true);
    EXPECT_EQ(RecordedNotifications().size(), 1u);
    fakes.glue->queuedCommands = false;
    NotifyOptions.Set(0);
}

TEST_F(IdleTest, GoIdleStartsTheWaitingCommandAndReportsOneThatCannotStart)
{
    tw->cur_cmd = 22;  // no such command: it cannot start
    // go_idle is called directly here, outside a step, so the window's own handler must be put in
    // place for the error to reach its sheet.
    ScopedErrorHandler windowErrors(tw->error_handler);  // as during a step
    go_idle(tw, false);
    // The command moves to last_cmd and cur_cmd ends at zero even though it failed, so it does not
    // remain waiting to be started again.
    EXPECT_EQ(tw->last_cmd, 22u);
    EXPECT_EQ(EngineCallsStartingWith("ErrorSheet"), std::vector<std::string>{"ErrorSheet -50 "});
    EXPECT_EQ(tw->cur_cmd, 0u);
}

}  // namespace
