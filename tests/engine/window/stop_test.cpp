// Stop: what cancel_command does in each state, and the clean-up after the
// protocol engine's abort, driven by the interrupted state.
#include "engine/window/stop.h"

#include "core/error_handler.h"
#include "engine/window/poll_step.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "support/engine/engine_window_test.h"

#include <gtest/gtest.h>

using namespace test_support;

namespace {

class StopTest : public EngineWindowTest {
protected:
    // The window was in `interrupted` when the user chose Stop.
    void StopIn(int16_t interrupted)
    {
        set_state(tw, interrupted);
        cancel_command(tw);
        EngineCalls().clear();
        ScopedErrorHandler windowErrors(tw->error_handler);
        step_aborting(tw);
    }
};

TEST_F(StopTest, CancelCommandByState)
{
    struct Case {
        int16_t state;
        int16_t after;
        const char* call;  // the one recorded call that shows the path taken
    };
    const Case cases[] = {
        {WindowState::IDLE, WindowState::IDLE, nullptr},
        {WindowState::NOT_CONNECTED, WindowState::NOT_CONNECTED, nullptr},
        {WindowState::CONNECTING_ASK_PASS, WindowState::CONNECTING_ASK_PASS, "EndTransferWindowSheet"},
        {WindowState::CONNECTING, WindowState::CONNECTING, "do_poll_connect_error -128"},
        {WindowState::GETTING_INFO, WindowState::GETTING_INFO, "do_poll_connect_error -128"},
        {WindowState::CONNECTING_FAILED, WindowState::ABORTING, nullptr},
        {WindowState::GET_RETRIEVING, WindowState::ABORTING, nullptr},
        {WindowState::NOT_CONNECTED_RECYCLING, WindowState::ABORTING, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        set_state(tw, c.state);
        EngineCalls().clear();
        cancel_command(tw);
        EXPECT_EQ(tw->ludra_state, c.after);
        if (c.call != nullptr) {
            EXPECT_TRUE(Called(c.call));
        }
        if (c.state == WindowState::CONNECTING_ASK_PASS) {
            EXPECT_TRUE(Called("do_poll_connect_error -128"));
        }
    }
}

TEST_F(StopTest, CleanUpAfterTheAbortDependsOnTheInterruptedState)
{
    struct Case {
        int16_t interrupted;
        int16_t after;
        std::vector<std::string> calls;  // recorded in this order (others may lie between)
    };
    const Case cases[] = {
        {104, WindowState::GETTING_LIST, {"ReloadFileList"}},
        {105, WindowState::IDLE, {}},
        {108, WindowState::GETTING_WD, {"UpdateTransferWindowTitle", "ReloadFileList"}},
        {157, WindowState::GETTING_WD, {"ReloadFileList"}},
        {112, WindowState::IDLE, {"UpdateResumeRecord", "finish_download keep"}},
        {403, WindowState::IDLE, {"UpdateResumeRecord", "finish_download keep"}},
        {121, WindowState::IDLE, {"finish_download abort"}},
        {114, WindowState::GETTING_LIST, {"close_upload", "ForgetCachedFileList /home/tester"}},
        {135, WindowState::GETTING_LIST, {"close_upload", "ForgetCachedFileList /home/tester"}},
        {127, WindowState::IDLE, {"finish_download keep"}},
        {125, WindowState::IDLE, {}},
        {145, WindowState::GETTING_WD, {"ReloadFileList"}},
        {190, WindowState::ABORTING, {"end_recursive_operation -128"}},
        {219, WindowState::IDLE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interrupted);
        SetTextField(tw->work_dir, "/home/tester");
        SetTextField(tw->list_dir, "/home/tester");
        tw->work_dir_valid = true;
        tw->file_list_valid = true;
        StopIn(c.interrupted);
        EXPECT_EQ(tw->ludra_state, c.after);
        auto from = EngineCalls().begin();
        for (const std::string& call : c.calls) {
            from = std::find(from, EngineCalls().end(), call);
            EXPECT_NE(from, EngineCalls().end()) << call;
        }
        // Every stop ends the command quietly and drops the queue.
        EXPECT_TRUE(Called("ClearQueuedCommands"));
        EXPECT_FALSE(Called("ErrorSheet"));
        EXPECT_EQ(tw->cur_cmd, 0u);
    }
}

TEST_F(StopTest, AbortInProgressRepeatsTheStepAndAFailedAbortCloses)
{
    protocol->queued["ftp_abort"] = {kDomainErrorInProgress};
    StopIn(WindowState::GET_RETRIEVING);
    EXPECT_EQ(tw->ludra_state, WindowState::ABORTING);
    EXPECT_FALSE(Called("finish_download"));
    step_aborting(tw);
    EXPECT_EQ(tw->ludra_state, WindowState::IDLE);

    protocol->queued["ftp_abort"] = {DomainError::FromOSStatus(-30001)};
    StopIn(WindowState::PUT_SENDING);
    EXPECT_EQ(tw->ludra_state, WindowState::IDLE_DISC);
    EXPECT_TRUE(Called("close_upload"));
}

TEST_F(StopTest, AStopThatReachesAbortingWhileConnectingClosesTheConnection)
{
    set_state(tw, WindowState::CONNECTING_CONTINUED);
    set_state(tw, WindowState::ABORTING);
    step_aborting(tw);
    EXPECT_EQ(tw->ludra_state, WindowState::IDLE_DISC);
    EXPECT_TRUE(EngineCallsStartingWith("ftp_abort").empty());
    EXPECT_FALSE(tw->protocol);
}

TEST_F(StopTest, TheFailureContinuationRunsOnceAndTheOtherIsDropped)
{
    int failures = 0;
    int successes = 0;
    tw->mAnnex->failure_continuation = [&failures](TransferWindow*) { ++failures; };
    tw->mAnnex->success_continuation = [&successes](TransferWindow*) { ++successes; };
    StopIn(WindowState::DELETING_FILE);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(successes, 0);
    EXPECT_FALSE(tw->mAnnex->success_continuation);
}

}  // namespace
