// How a failed or stopped command ends: the outcome by the waiting event,
// the kind of error and the reconnect flag; retries reporting the first
// failure; and the top-level download notifications.
#include "engine/window/command_done.h"

#include "core/error_handler.h"
#include "engine/window/stop.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "support/engine/engine_window_test.h"

#include <gtest/gtest.h>

using namespace test_support;

namespace {

constexpr uint32_t kOtherEventClass = 0x61657674;  // 'aevt'

using CommandDoneTest = EngineWindowTest;

TEST_F(CommandDoneTest, OutcomeByWaitingEventErrorAndReconnect)
{
    const DomainError canceled = DomainError::FromOSStatus(kUserCanceledErr);
    const DomainError quiet19476 = DomainError::FromOSStatus(19476);
    const DomainError refused = DomainError::FromOSStatus(-30000);
    struct Case {
        uint64_t event;
        uint32_t eventClass;
        DomainError error;
        bool reconnect;
        bool answered, reported, disconnected, newConnection, closed;
    };
    const Case cases[] = {
        {0, 0, canceled, false, false, false, false, false, false},
        {0, 0, quiet19476, false, false, false, false, false, false},
        {0, 0, canceled, true, false, false, true, true, false},
        {0, 0, refused, false, false, true, false, false, false},
        {0, 0, refused, true, false, true, false, false, false},
        {7, kOtherEventClass, refused, false, true, false, false, false, false},
        {7, kSearchEventClass, canceled, false, true, false, false, false, false},
        {7, kSearchEventClass, refused, false, true, true, false, false, false},
        {7, kOtherEventClass, refused, true, true, false, true, false, true},
        {7, kSearchEventClass, canceled, true, true, false, true, false, true},
        // An address given at launch fails in the window as a command of
        // the user's would: the window stays and shows the error.
        {7, kGetURLEventClass, refused, false, true, true, false, false, false},
        {7, kGetURLEventClass, refused, true, true, true, false, false, false},
        {7, kGetURLEventClass, canceled, false, true, false, false, false, false},
        {7, kGetURLEventClass, canceled, true, true, false, true, false, true},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row++);
        ConnectTestWindow(tw);
        EngineCalls().clear();
        tw->suspended_event = c.event;
        fakes.steps->eventClass = c.eventClass;
        tw->cur_cmd = 4;
        {
            ScopedErrorHandler windowErrors(tw->error_handler);
            command_done(tw, c.error, "550 No such file", c.reconnect, false);
        }
        EXPECT_EQ(tw->cur_cmd, 0u);
        EXPECT_EQ(Called("resume_apple_event"), c.answered);
        EXPECT_EQ(Called("ErrorSheet"), c.reported);
        EXPECT_EQ(tw->ludra_state == WindowState::IDLE_DISC, c.disconnected);
        EXPECT_EQ(Called("new_connection_window"), c.newConnection);
        EXPECT_EQ(Called("CloseTransferWindow"), c.closed);
        EXPECT_TRUE(Called("TransferStatusUI::EndTransfer " + std::to_string(c.error.GetCode())));
        if (c.reported) {
            const std::string expected =
                "ErrorSheet " + std::to_string(c.error.GetCode()) + " 550 No such file" + (c.reconnect ? " reconnect" : "");
            EXPECT_EQ(EngineCallsStartingWith("ErrorSheet")[0], expected);
        }
    }
}

TEST_F(CommandDoneTest, AFailedRetryReportsTheFirstFailure)
{
    tw->retrying = true;
    tw->retry_error = DomainError::FromOSStatus(-30004);
    SetTextField(tw->retry_message, "426 Connection closed");
    tw->retry_failure_description = "Ludra could not get \"a.bin\"";
    tw->retry_failed_state = WindowState::PUT_SENDING;
    SetTextField(tw->retry_work_dir, "/upload");
    tw->failure_description = "Ludra could not check in with the server";
    ScopedErrorHandler windowErrors(tw->error_handler);
    command_done(tw, DomainError::FromOSStatus(-30001), "421 Bye", true, false);
    EXPECT_EQ(EngineCallsStartingWith("ErrorSheet"), std::vector<std::string>{"ErrorSheet -30004 426 Connection closed"});
    EXPECT_EQ(tw->failure_description, "Ludra could not get \"a.bin\"");
    EXPECT_TRUE(Called("ForgetCachedFileList /upload"));
    EXPECT_TRUE(Called("close_upload"));
    EXPECT_FALSE(tw->retrying);
    EXPECT_FALSE(tw->retry_work_dir_valid);
}

TEST_F(CommandDoneTest, AStopEndingARetryStaysQuiet)
{
    tw->retrying = true;
    tw->retry_error = DomainError::FromOSStatus(-30004);
    ScopedErrorHandler windowErrors(tw->error_handler);
    command_done(tw, DomainError::FromOSStatus(kUserCanceledErr), nullptr, false, false);
    EXPECT_FALSE(Called("ErrorSheet"));
    EXPECT_FALSE(tw->retrying);
}

TEST_F(CommandDoneTest, OnlyTopLevelSingleFileDownloadsPostTheirNotification)
{
    tw->cur_name.SetName("a.txt");
    set_state(tw, WindowState::GET_RETRIEVING);
    EngineCalls().clear();
    post_top_level_download_notification(tw, DomainError::FromOSStatus(-36));
    EXPECT_EQ(EngineCallsStartingWith("TopLevelDownloadNotification").size(), 1u);
    EXPECT_TRUE(Called("TopLevelDownloadNotification"));
    EXPECT_NE(EngineCallsStartingWith("TopLevelDownloadNotification")[0].find("error -36"), std::string::npos);

    // No local file to name: the notification carries an error instead.
    post_top_level_download_notification(tw, kDomainErrorNone);
    EXPECT_NE(EngineCallsStartingWith("TopLevelDownloadNotification")[1].find("error -43"), std::string::npos);

    tw->dir_stack_top = 2;  // inside a recursive descent
    post_top_level_download_notification(tw, kDomainErrorNone);
    tw->dir_stack_top = 0;
    tw->mirror_xfer = true;
    post_top_level_download_notification(tw, kDomainErrorNone);
    EXPECT_EQ(EngineCallsStartingWith("TopLevelDownloadNotification").size(), 2u);
}

}  // namespace
