// The poll step's frame: requests, the re-entry guards, replays, exceptions
// and wake-ups.
#include "engine/window/poll_step.h"

#include "core/services_alerts.h"
#include "engine/window/current_window.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "support/engine/engine_fakes.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace test_support;

namespace {

class PollStepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakes = InstallEngineFakes();
        tw = OpenTestWindow();
        other = OpenTestWindow();
        RunPendingWork();
        EngineCalls().clear();
    }
    void TearDown() override
    {
        fakes.glue->onRunNextQueuedCommand = nullptr;
        ApplicationIsInBackground = false;
        CloseTestWindow(other);
        CloseTestWindow(tw);
        RunPendingWork();
        UninstallEngineFakes();
    }
    // Counts the steps of a window in a resting state: each one asks the
    // command queue for its next command.
    int Steps(TransferWindow* window)
    {
        int steps = 0;
        for (const auto& call : EngineCalls()) steps += call == "step " + std::to_string(window->window_id);
        return steps;
    }
    void CountSteps()
    {
        fakes.glue->onRunNextQueuedCommand = [](TransferWindow* window) {
            EngineCalls().push_back("step " + std::to_string(window->window_id));
        };
    }
    EngineFakes fakes;
    TransferWindow* tw = nullptr;
    TransferWindow* other = nullptr;
};

TEST_F(PollStepTest, ARequestDuringTheWindowsOwnStepIsReplayedAfterIt)
{
    CountSteps();
    fakes.glue->onRunNextQueuedCommand = [](TransferWindow* window) {
        EngineCalls().push_back("step " + std::to_string(window->window_id));
        if (EngineCalls().size() == 1) poll_once(window);  // a request arrives during the step
    };
    poll_once(tw);
    EXPECT_FALSE(tw->polling);
    EXPECT_FALSE(tw->poll_pending);
    EXPECT_EQ(Steps(tw), 1);
    fakes.clock->Advance(0);  // the replay is a wake-up due now
    EXPECT_EQ(Steps(tw), 2);
}

// Requests made before the posted one runs are one request; one made
// during the step that request runs is another, run on a later pass.
TEST_F(PollStepTest, RequestsWaitingTogetherRunOneStepAndOneMadeDuringItRunsAnother)
{
    CountSteps();
    for (int request = 0; request < 1000; ++request) poll_soon(tw);
    poll_soon(other);
    RunPendingWork();
    EXPECT_EQ(Steps(tw), 1);
    EXPECT_EQ(Steps(other), 1);

    fakes.glue->onRunNextQueuedCommand = [](TransferWindow* window) {
        EngineCalls().push_back("step " + std::to_string(window->window_id));
        if (EngineCalls().size() < 4) {
            poll_soon(window);  // as a listing asks once per line it reads
            poll_soon(window);
        }
    };
    EngineCalls().clear();
    poll_soon(tw);
    RunPendingWork();
    EXPECT_EQ(Steps(tw), 4);
}

TEST_F(PollStepTest, ANumberThatIsNoStateRunsNothingAndResetsTheFlags)
{
    tw->ludra_state = 250;
    poll_once(tw);
    EXPECT_EQ(tw->ludra_state, 250);
    EXPECT_FALSE(tw->polling);
    EXPECT_FALSE(polling_any_window());
    // A step that clears nothing is stepped again on the next turn.
    EXPECT_EQ(tw->poll_again, 1u);
    EXPECT_EQ(fakes.clock->PendingTimers(), 1u);
}

TEST_F(PollStepTest, AnExceptionInAStepIsReportedAndLeavesTheGuardsReset)
{
    fakes.glue->onRunNextQueuedCommand = [](TransferWindow*) { throw std::runtime_error("step failed"); };
    poll_once(tw);
    EXPECT_EQ(EngineCallsStartingWith("WindowException"), std::vector<std::string>{"WindowException step failed"});
    EXPECT_FALSE(tw->polling);
    EXPECT_FALSE(polling_any_window());
    CountSteps();
    poll_once(tw);
    EXPECT_EQ(Steps(tw), 1);
}

TEST_F(PollStepTest, TheCurrentWindowIsSetExactlyDuringAStep)
{
    TransferWindow* seen = nullptr;
    fakes.glue->onRunNextQueuedCommand = [&seen](TransferWindow*) { seen = GetCurrentTransferWindow(); };
    poll_once(tw);
    EXPECT_EQ(seen, tw);
    EXPECT_EQ(GetCurrentTransferWindow(), nullptr);
}

TEST_F(PollStepTest, AnotherWindowsRequestDuringAStepWaitsForItsEndWithoutBusyLooping)
{
    CountSteps();
    int nestedPasses = -1;
    fakes.glue->onRunNextQueuedCommand = [&](TransferWindow* window) {
        EngineCalls().push_back("step " + std::to_string(window->window_id));
        if (window == tw && nestedPasses < 0) {
            // A modal question: a nested loop delivers the other window's
            // request while this step runs.
            poll_soon(other);
            nestedPasses = RunPendingWork();
        }
    };
    poll_once(tw);
    EXPECT_EQ(nestedPasses, 1);  // delivered once, then deferred, not re-posted
    EXPECT_EQ(Steps(other), 0);
    RunPendingWork();
    EXPECT_EQ(Steps(other), 1);
}

TEST_F(PollStepTest, AWindowAwaitingAttentionInTheBackgroundWaitsForTheApplication)
{
    tw->ludra_state = 250;  // a step that clears nothing
    tw->awaiting_attention = true;
    ApplicationIsInBackground = true;
    poll_once(tw);
    EXPECT_EQ(fakes.clock->PendingTimers(), 0u);
    EXPECT_EQ(RunPendingWork(), 0);

    ApplicationIsInBackground = false;
    tw->awaiting_attention = false;
    CountSteps();
    tw->ludra_state = WindowState::IDLE_DISC;
    other->awaiting_attention = true;
    other->ludra_state = WindowState::IDLE_DISC;
    transfer_windows_application_became_active();
    RunPendingWork();
    EXPECT_EQ(Steps(other), 1);
    EXPECT_EQ(Steps(tw), 0);
}

TEST_F(PollStepTest, PollLaterPostsAtOnceForAPastTickAndKeepsTheEarliestWakeUp)
{
    CountSteps();
    tw->ludra_state = WindowState::IDLE_DISC;
    const uint32_t now = fakes.clock->Ticks();
    poll_later(tw, now - 1);
    EXPECT_EQ(fakes.clock->PendingTimers(), 0u);
    RunPendingWork();
    EXPECT_EQ(Steps(tw), 1);

    poll_later(tw, now + 600);
    poll_later(tw, now + 900);  // later than the pending one: ignored
    poll_later(tw, now + 300);  // earlier: replaces it
    EXPECT_EQ(fakes.clock->PendingTimers(), 1u);
    fakes.clock->Advance(299);
    EXPECT_EQ(Steps(tw), 1);
    fakes.clock->Advance(1);
    EXPECT_EQ(Steps(tw), 2);
    fakes.clock->Advance(1000);
    EXPECT_EQ(Steps(tw), 2);
}

TEST_F(PollStepTest, TheProtocolEnginesCallbacksReachOnlyTheirWindow)
{
    ScriptedProtocol* protocol = ConnectTestWindow(tw);
    EXPECT_EQ(protocol->CallbackContext(), tw->window_id);
    tw->poll_again = 1;
    cancel_poll_again_by_id(protocol->CallbackContext());
    EXPECT_EQ(tw->poll_again, 0u);
    other->poll_again = 1;
    cancel_poll_again_by_id(12345678);
    cancel_poll_again_by_id(0);
    EXPECT_EQ(other->poll_again, 1u);
}

}  // namespace
