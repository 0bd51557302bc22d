// The entry points of commands on selected rows and typed names: which
// sheet asks what, what a confirmation runs, what a double-click opens, and
// the local folder a recursive download makes.
#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "engine/files/local_folder_answers.h"
#include "engine/browse/name_commands.h"
#include "engine/browse/name_dialogs.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "prefs/preferences_table.h"
#include "support/engine/engine_window_test.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace test_support;
using namespace WindowState;

namespace {

// The code decides how the commands treat the name: as a folder, as a document, or as an item of
// unknown kind.
CodedFFname Entry(const std::string& name, int16_t code)
{
    CodedFFname entry;
    entry.SetName(name.c_str());
    entry.code = code;
    return entry;
}

class NameDialogsTest : public EngineWindowTest {
protected:
    void SetUp() override
    {
        EngineWindowTest::SetUp();
        // Gives the window a home folder by hand, as no server login fills it in here.
        SetTextField(tw->home_dir, "/home/tester");
        ShowListing();
    }
    // Makes one row of each kind: row 1 a folder, row 2 a file, row 3 an unknown item. The fake
    // protocol gets the same entries, so a command that reads the folder again finds the same
    // rows.
    void ShowListing()
    {
        tw->file_list->RemoveAll();
        for (const CodedFFname& entry : {Entry("pics", FOLDER_FF_CODE), Entry("notes.txt", DOC_FF_CODE),
                                         Entry("thing", UNKNOWN_FF_CODE)})
            tw->file_list->Append(entry);
        protocol->listing.clear();
        // Rows count from 1, here and in the row sets that the tests pass.
        for (int row = 1; row <= 3; ++row) {
            CodedFFname entry;
            tw->file_list->Get(row, entry);
            protocol->listing.push_back(entry);
        }
    }
    void TearDown() override
    {
        // The double-click test changes this preference, which lives outside the fixture, so it is
        // set back for the tests that follow.
        MysteryItemsAreFiles.Set(false);
        EngineWindowTest::TearDown();
    }
};

TEST_F(NameDialogsTest, DeletionAsksFirstAndRunsConfirmedOnly)
{
    struct Case {
        std::set<int> rows;
        const char* message;
    };
    // One row is named in the question together with its kind; two rows get the general wording.
    const Case cases[] = {
        {{1}, "ConfirmAlertSheet Are you sure you want to delete the folder \"pics\" and all its contents?"},
        {{2}, "ConfirmAlertSheet Are you sure you want to delete the file \"notes.txt\"?"},
        {{1, 2}, "ConfirmAlertSheet Are you sure you want to delete the selected items?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Without this the sheets of earlier cases would still be in the list and the exact
        // comparison would fail.
        EngineCalls().clear();
        do_selection_command(cmd_Delete, tw, nullptr, c.rows, cmd_flag::refresh, false, nullptr);
        EXPECT_EQ(EngineCallsStartingWith("ConfirmAlertSheet"), std::vector<std::string>{c.message});
        // Still idle, so asking alone has not begun a deletion.
        EXPECT_EQ(tw->ludra_state, IDLE);
    }
    // Confirming runs the deletion with the confirmation mark alone.
    fakes.glue->confirmAction();
    EXPECT_EQ(tw->last_cmd, uint32_t(cmd_Delete));
    // The comparison is exact: the refresh flag given with the command must not come back with the
    // confirmed one.
    EXPECT_EQ(tw->cmd_flags, cmd_flag::delete_without_dialog);
}

TEST_F(NameDialogsTest, SheetsAskForTheNameTheCommandLacks)
{
    // No rows are selected, so the command has no name to work on and asks for one.
    do_selection_command(cmd_Get, tw, nullptr, {}, 0, false, nullptr);
    EXPECT_TRUE(Called("AskTextSheet Get item named:"));
    fakes.glue->textAnswer("report.txt");
    CodedFFname item;
    // The typed answer has become the first entry of the window's name list, just as a selected
    // row would.
    ASSERT_TRUE(tw->namelist->Get(1, item));
    EXPECT_STREQ(item.name, "report.txt");

    // Without a window there is no server for a plain name to refer to, so the sheet asks for a
    // URL.
    do_selection_command_dlog(cmd_Get, nullptr, nullptr, 0, false, nullptr);
    EXPECT_TRUE(Called("ShowEnterLongNameSheetForCommand Get items at URL:"));
    do_fname_command_dlog(cmd_Delete, tw, nullptr, {}, cmd_flag::name_dialog_shown, CodedFFnameList());
    EXPECT_TRUE(Called("AskTextSheet Delete the file named:"));
}

TEST_F(NameDialogsTest, DoubleClickOpensFoldersAndGetsFiles)
{
    struct Case {
        std::set<int> rows;
        bool mysteryItemsAreFiles;
        const char* call;  // the call that shows what happened, or none
        int16_t state;     // where the window ends
    };
    // Row 3 shows what the preference decides. With it on, the unknown item is downloaded straight
    // away. With it off, "ftp_cwd thing" comes first, and the window still ends at the question
    // where to put the download.
    const Case cases[] = {
        {{}, false, "ShowGetByNameSheet", IDLE},
        {{1}, false, "ftp_cwd pics", IDLE},
        {{2}, false, nullptr, GET_NO_CHNG_DIR_ASK_FOLDER},  // downloaded: asks where to
        {{3}, true, nullptr, GET_NO_CHNG_DIR_ASK_FOLDER},
        {{3}, false, "ftp_cwd thing", GET_NO_CHNG_DIR_ASK_FOLDER},  // tried as a folder first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.rows) + (c.mysteryItemsAreFiles ? " mystery files" : ""));
        // An earlier case may have left the window waiting for a local folder, and each
        // double-click has to start from idle.
        set_state(tw, IDLE);
        MysteryItemsAreFiles.Set(c.mysteryItemsAreFiles);
        fakes.glue->selectedRows = c.rows;
        EngineCalls().clear();
        do_double_click(tw, false);
        // The double-click only starts the work; the steps that lead to the final state run here.
        RunPendingWork();
        if (c.call != nullptr) {
            EXPECT_TRUE(Called(c.call)) << ::testing::PrintToString(EngineCalls());
        }
        EXPECT_EQ(tw->ludra_state, c.state);
    }
}

TEST_F(NameDialogsTest, DestinationFolderOfARecursiveDownloadIsMadeOrTheCommandEnds)
{
    const std::filesystem::path parent = MakeScratchFolder("downloads");
    // Makes "fetched" inside a parent that exists, takes it as the window's local folder and moves
    // on to fetching the list.
    create_dir(tw, parent, "fetched");
    EXPECT_TRUE(std::filesystem::is_directory(parent / "fetched"));
    EXPECT_EQ(tw->local_folder, parent / "fetched");
    EXPECT_EQ(tw->ludra_state, RGET_GET_LIST);

    // The parent itself is missing and is not made along the way, so the call throws. The window
    // then goes to reading its working folder and not on to the download.
    EXPECT_ANY_THROW(create_dir(tw, parent / "missing", "fetched"));
    EXPECT_EQ(tw->ludra_state, GETTING_WD);
}

}  // namespace
