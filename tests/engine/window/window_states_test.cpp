// The states' names and kinds, the predicates, and set_state's side
// effects in their order.
#include "engine/window/window_states.h"

#include "core/transcript.h"
#include "engine/window/transfer_window.h"
#include "support/engine/engine_window_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace test_support;

namespace {

class WindowStatesTest : public EngineWindowTest {
protected:
    WindowStatesTest() : EngineWindowTest(false) {}
};

TEST(WindowStateTable, NamesAndKindsOfStatesAndOfOtherNumbers)
{
    struct Case {
        int state;
        const char* name;
        int kind;
    };
    const Case cases[] = {
        {-1, "NOT_CONNECTED_RECYCLING", 6}, {0, "NOT_CONNECTED", 0},   {1, "IDLE_DISC", 1},
        {7, "CONNECTING", 6},               {9, "UNKNOWN_STATE_9", 6}, {102, "UNKNOWN_STATE_102", 6},
        {103, "GETTING_INFO", 6},           {106, "IDLE", 2},          {107, "ABORTING", 3},
        {112, "GET_RETRIEVING", 4},         {137, "TICKLING", 5},      {152, "RGET_CANCELING", 3},
        {219, "SETTING_PERMS", 6},          {220, "MOVING_FILE", 6},   {221, "UNKNOWN_STATE_221", 6},
        {309, "GET_NO_CHNG_DIR_ASK_FOLDER", 6}, {310, "UNKNOWN_STATE_310", 6}, {402, "RETRY_CHANGING_DIR", 4},
        {404, "RETRY_WAITING_TO_RECONNECT", 4}, {405, "UNKNOWN_STATE_405", 6}, {-2, "UNKNOWN_STATE_-2", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_STREQ(state_name(c.state), c.name);
        EXPECT_EQ(state_kind(c.state), c.kind);
    }
}

TEST(WindowStateTable, HoldsExactly143StatesWith29RetryPoints)
{
    int states = 0;
    int retryPoints = 0;
    int kinds[7] = {};
    for (int n = -100; n < 1000; ++n) {
        if (std::strncmp(state_name(n), "UNKNOWN_STATE_", 14) == 0) {
            EXPECT_FALSE(state_is_retry_point(n)) << n;
            continue;
        }
        ++states;
        retryPoints += state_is_retry_point(n) ? 1 : 0;
        ++kinds[state_kind(n)];
    }
    EXPECT_EQ(states, 143);
    EXPECT_EQ(retryPoints, 29);
    // Kind 0, 1, 2 and 5 are one state each; 3 is the four stopping states.
    EXPECT_EQ(kinds[0], 1);
    EXPECT_EQ(kinds[1], 1);
    EXPECT_EQ(kinds[2], 1);
    EXPECT_EQ(kinds[3], 4);
    EXPECT_EQ(kinds[5], 1);
}

TEST(WindowStateTable, WorkingAndBusyPredicates)
{
    struct Case {
        int state;
        bool working;
        bool busy;
    };
    const Case cases[] = {
        {-1, true, true},   {0, false, false},   {1, false, false},  {2, true, false},   {8, true, false},
        {103, true, false}, {105, true, false},  {106, false, false}, {107, true, true},  {108, true, false},
        {109, true, true},  {112, true, true},   {137, false, false}, {148, true, false}, {149, true, true},
        {300, true, false}, {302, true, true},   {305, true, false},  {404, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(state_is_working(c.state), c.working);
        EXPECT_EQ(state_is_busy(c.state), c.busy);
    }
}

TEST_F(WindowStatesTest, SideEffectsRunInTheirOrder)
{
    // 106 to 112: the kind changes (2 to 4) and the window starts working.
    set_state(tw, WindowState::IDLE);
    EngineCalls().clear();
    set_state(tw, WindowState::GET_RETRIEVING);
    const std::vector<std::string> expected = {
        "SetTransferWindowEdited 1",   "UpdateToolbarAndButtons", "SetSecurityIcon",
        "MirrorWindowStateChanged",    "TransferStatusUI::SetState 112", "UpdateBusyCursor",
        "IdleInhibitor::Acquire",
    };
    EXPECT_EQ(EngineCalls(), expected);
    EXPECT_EQ(tw->last_state, WindowState::IDLE);
    EXPECT_TRUE(tw->prevent_sleep);
    // Every change of state requests a further step.
    EXPECT_GE(RunPendingWork(), 1);
}

TEST_F(WindowStatesTest, ConnectingSetsTheTitleAndWorkingToWorkingLeavesCursorAndSleepAlone)
{
    SetTextField(tw->hostname, "ftp.example.test");
    set_state(tw, WindowState::CONNECTING);
    EXPECT_EQ(EngineCalls().front(), "SetTransferWindowTitle ftp.example.test");

    set_state(tw, WindowState::GET_NO_CHNG_DIR);
    EngineCalls().clear();
    set_state(tw, WindowState::GET_RETRIEVING);
    EXPECT_TRUE(EngineCallsStartingWith("UpdateBusyCursor").empty());
    EXPECT_TRUE(EngineCallsStartingWith("IdleInhibitor").empty());

    set_state(tw, WindowState::IDLE);
    EXPECT_FALSE(tw->prevent_sleep);
    EXPECT_EQ(EngineCallsStartingWith("IdleInhibitor"), std::vector<std::string>{"IdleInhibitor::Release"});
}

TEST_F(WindowStatesTest, KeepAliveRestartsTheKeepAliveWaitButNotTheIdleTime)
{
    set_state(tw, WindowState::IDLE);
    const uint32_t idleSince = tw->idle_since;
    fakes.clock->Advance(3300);
    set_state(tw, WindowState::TICKLING);
    EXPECT_FALSE(tw->prevent_sleep);
    set_state(tw, WindowState::IDLE);
    EXPECT_EQ(tw->idle_since, idleSince);
    EXPECT_EQ(tw->tickle_tick, idleSince + 3300);
    EXPECT_TRUE(EngineCallsStartingWith("IdleInhibitor").empty());
}

TEST_F(WindowStatesTest, RetryPointStartsAFreshRetryRecordUnlessRetrying)
{
    SetTextField(tw->work_dir, "/pub");
    tw->work_dir_valid = true;
    tw->retry_count = 3;
    tw->stall_count = 2;
    tw->retrieve_high_water_mark = 99;
    set_state(tw, WindowState::GET_RETRIEVING);
    EXPECT_EQ(tw->retry_count, 0u);
    EXPECT_EQ(tw->stall_count, 0u);
    EXPECT_EQ(tw->retrieve_high_water_mark, 0);
    EXPECT_TRUE(tw->retry_work_dir_valid);
    EXPECT_STREQ(tw->retry_work_dir, "/pub");

    tw->retrying = true;
    tw->retry_count = 3;
    set_state(tw, WindowState::RGET_RETRIEVING);
    EXPECT_EQ(tw->retry_count, 3u);
}

TEST_F(WindowStatesTest, FailureDescriptionsOfStates)
{
    SetTextField(tw->hostname, "ftp.example.test");
    tw->cur_name.SetName("report.txt");
    SetTextField(tw->new_name, "old.txt");
    struct Case {
        int16_t state;
        bool resumeUpload;
        const char* expected;
    };
    const Case cases[] = {
        {7, false, "Connection to \"ftp.example.test\" could not be opened"},
        {104, false, "Ludra could not get the current folder"},
        {112, false, "Ludra could not get \"report.txt\""},
        {114, false, "Ludra could not put \"report.txt\""},
        {114, true, "Ludra could not resume uploading \"report.txt\""},
        {118, false, "Ludra could not rename \"report.txt\" to \"old.txt\""},
        {137, false, "Ludra could not check in with the server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        tw->resume_upload = c.resumeUpload;
        set_state(tw, c.state);
        EXPECT_EQ(tw->failure_description, c.expected);
    }
}

TEST_F(WindowStatesTest, TheDescriptionNamesTheItemsAsTheyWereWhenTheStateWasEntered)
{
    tw->cur_name.SetName("report.txt");
    SetTextField(tw->new_name, "old.txt");
    set_state(tw, 118);
    const DeferredText renaming = tw->failure_description;
    tw->cur_name.SetName("other.txt");
    SetTextField(tw->new_name, "new.txt");
    tw->local_folder = "/tmp/Elsewhere";
    set_state(tw, 112);
    EXPECT_EQ(renaming, "Ludra could not rename \"report.txt\" to \"old.txt\"");
    EXPECT_EQ(tw->failure_description, "Ludra could not get \"other.txt\"");
    tw->cur_name.SetName("later.txt");
    EXPECT_EQ(tw->failure_description, "Ludra could not get \"other.txt\"");
}

TEST_F(WindowStatesTest, StatesWithoutATextTakeTheCommandsAndAnUnreadableFolderKeepsTheOld)
{
    tw->command_failure_description = "Ludra could not do the command";
    set_state(tw, WindowState::IDLE);
    EXPECT_EQ(tw->failure_description, "Ludra could not do the command");

    tw->local_folder.clear();
    set_state(tw, WindowState::RGET_DELETE_STRAYS);
    EXPECT_EQ(tw->failure_description, "Ludra could not do the command");

    tw->local_folder = "/tmp/Downloads";
    set_state(tw, WindowState::RGET_DELETE_STRAYS);
    EXPECT_EQ(tw->failure_description, "Ludra could not delete stray items in the local folder \"Downloads\"");
}

TEST_F(WindowStatesTest, ConnectingDescriptionComesFromTheProtocolEngineWhenThereIsOne)
{
    ConnectTestWindow(tw);
    set_state(tw, WindowState::GETTING_INFO);
    EXPECT_EQ(tw->failure_description, "Could not open 127.0.0.1");
}

TEST_F(WindowStatesTest, OnlyAChangeOfKindRefreshesTheControls)
{
    set_state(tw, WindowState::IDLE);
    EXPECT_EQ(EngineCallsStartingWith("UpdateToolbarAndButtons").size(), 1u);
    EXPECT_FALSE(tw->updating_controls);
    set_state(tw, WindowState::IDLE);  // the same kind: no refresh
    EXPECT_EQ(EngineCallsStartingWith("UpdateToolbarAndButtons").size(), 1u);
}

}  // namespace
