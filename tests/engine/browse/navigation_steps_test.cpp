// Folder changes, listings and the single-item commands of a connected
// window, driven through the dispatcher against a scripted protocol engine:
// where the window ends up, what its listing shows, and which failures keep
// the connection.
#include "engine/commands/commands.h"
#include "engine/commands/command_flags.h"
#include "engine/browse/file_list.h"
#include "engine/browse/name_commands.h"
#include "engine/browse/navigation.h"
#include "engine/window/poll_step.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "prefs/preferences_table.h"
#include "protocol/ftp/ftp_errors.h"
#include "protocol/sftp/sftp_errors.h"
#include "support/engine/engine_window_test.h"
#include "support/headless_services.h"
#include "system/ftp_server_types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace test_support;
using namespace WindowState;

namespace {

// Drives a window through folder changes, listings and name commands, then compares its state,
// folder fields and file list with what the protocol was told to answer. A typical test fills the
// protocol's workingFolder, listing or queued errors first, because ChangeTo and Run step the
// window until it rests before they return. The recorded engine calls show what reached the
// protocol and what was held back. Tests that need the state right after one step set the state
// and poll by hand instead.
CodedFFname Entry(const std::string& name, int16_t code = DOC_FF_CODE)
{
    CodedFFname entry;
    entry.SetName(name.c_str());
    entry.code = code;
    entry.size = 1;
    return entry;
}

// The list counts its rows from 1, and the first Get that fails ends the loop, so an empty list
// gives an empty vector.
std::vector<std::string> ListedNames(TransferWindow* tw)
{
    std::vector<std::string> names;
    CodedFFname entry;
    for (int index = 1; tw->file_list->Get(index, entry); ++index) names.emplace_back(entry.name);
    return names;
}

// Tests start with two rows, the folder sub and the file old.txt. Several expected listings build
// on exactly these rows, so a change here changes their results.
class NavigationStepsTest : public EngineWindowTest {
protected:
    void SetUp() override
    {
        EngineWindowTest::SetUp();
        SetTextField(tw->home_dir, "/home/tester");
        tw->file_list->Append(Entry("sub", FOLDER_FF_CODE));
        tw->file_list->Append(Entry("old.txt"));
        // This preference lives outside the window, so it is put back both before and after a
        // test. Left on, it would hide dot names from the listings of later tests.
        OmitDotFiles.Set(false);
    }
    void TearDown() override
    {
        OmitDotFiles.Set(false);
        EngineWindowTest::TearDown();
    }

    // Runs a command on names of the window's current folder and lets the
    // window work until it rests.
    int32_t Run(int32_t command, const std::vector<CodedFFname>& entries, uint64_t flags = 0)
    {
        CodedFFnameList names;
        for (const CodedFFname& entry : entries) names.Append(entry);
        NameCommand request;
        request.command = command;
        request.window = tw;
        // The request points at a list on this stack frame. Settle runs before the return, so the
        // list still exists while the window works through it.
        request.names = &names;
        request.flags = flags;
        // The status is taken before the window has worked, so 0 does not mean that the server did
        // anything: a raw command with a line break also returns 0, although ftp_cmd is never
        // called.
        const int32_t status = do_name_command(request);
        Settle();
        return status;
    }
    // With mayBeFile set, a name that cannot be entered may turn into a download, which ends the
    // wait in a download state instead of IDLE.
    void ChangeTo(const std::string& path, bool mayBeFile = false)
    {
        do_change_dir(tw, path, mayBeFile, false, false);
        Settle();
    }
    // A step that has finished one item waits for the next wake-up of the
    // window's timer: time moves on until nothing is left to do.
    void Settle()
    {
        // The limit of 50 turns keeps a window that never rests from hanging the test. Running out
        // of turns is not reported here, so callers must check the state themselves.
        for (int turn = 0; turn < 50; ++turn) {
            RunPendingWork();
            const int16_t state = tw->ludra_state;
            // GET_NO_CHNG_DIR counts as rest so that a started download is seen before it goes
            // further. The clock moves only when none of these states is reached.
            if (state == IDLE || state == IDLE_DISC || state == NOT_CONNECTED || state == GET_NO_CHNG_DIR) return;
            fakes.clock->Advance(1);
        }
    }
};

TEST_F(NavigationStepsTest, OpeningAFolderReadsWhereTheServerIsAndListsIt)
{
    // The window takes its folder from the server's report, not by joining names, so the report
    // must already give the new folder when the change starts.
    protocol->workingFolder = "/home/tester/sub";
    protocol->listing = {Entry(".", FOLDER_FF_CODE), Entry("..", FOLDER_FF_CODE), Entry(".profile"),
                         Entry("..."), Entry("a.txt")};
    ChangeTo("sub");
    EXPECT_EQ(tw->ludra_state, IDLE);
    EXPECT_STREQ(tw->work_dir, "/home/tester/sub");
    EXPECT_STREQ(tw->list_dir, "/home/tester/sub");
    EXPECT_TRUE(tw->file_list_valid);
    EXPECT_TRUE(Called("ftp_cwd sub"));
    EXPECT_TRUE(Called("AddRecentFolder /home/tester/sub"));
    // Only the exact names "." and ".." are dropped. The name "..." is an ordinary file and stays,
    // and the two rows from the set-up are gone.
    EXPECT_EQ(ListedNames(tw), (std::vector<std::string>{".profile", "...", "a.txt"}));
    EXPECT_EQ(history_current(tw), "/home/tester/sub");

    // Up again: the folder just left is selected in the parent's listing.
    protocol->workingFolder = "/home/tester";
    protocol->listing = {Entry("sub", FOLDER_FF_CODE)};
    do_go_to_parent(tw);
    RunPendingWork();
    EXPECT_STREQ(tw->work_dir, "/home/tester");
    EXPECT_TRUE(Called("ftp_cdup"));
    EXPECT_TRUE(Called("SelectListingEntryNamed sub"));
    EXPECT_TRUE(history_can_go_back(tw));
    // Going up is a new step in the history, not a step back, so the folder just left becomes the
    // previous one.
    EXPECT_EQ(history_peek_previous(tw), "/home/tester/sub");
}

TEST_F(NavigationStepsTest, OmitDotFilesHidesEveryNameStartingWithADot)
{
    OmitDotFiles.Set(true);
    protocol->workingFolder = "/home/tester/sub";
    protocol->listing = {Entry(".", FOLDER_FF_CODE), Entry(".profile"), Entry("..."), Entry("a.txt")};
    ChangeTo("sub");
    // Here "..." disappears as well, since the preference looks only at the first character.
    EXPECT_EQ(ListedNames(tw), (std::vector<std::string>{"a.txt"}));
}

// The download of an item that is no folder starts in GET_NO_CHNG_DIR; its
// own steps then ask where to put it.
int16_t DownloadStartedAsFile(int16_t state)
{
    // Both download states count as the same result, so a table row holds whichever of the two the
    // window has reached. Other states pass through unchanged.
    return state == GET_NO_CHNG_DIR_ASK_FOLDER ? int16_t(GET_NO_CHNG_DIR) : state;
}

TEST_F(NavigationStepsTest, RefusedFolderChangesKeepTheConnectionAndTheFolder)
{
    struct Case {
        const char* name;
        DomainError answer;
        bool mayBeFile;
        // Compared after DownloadStartedAsFile, so GET_NO_CHNG_DIR stands for either download
        // state.
        int16_t endState;
    };
    const Case cases[] = {
        {"missing", ftp_errors::kNoSuchItem, false, IDLE},
        {"locked", ftp_errors::kPermissionDenied, false, IDLE},
        {"file", SFTP_NOT_A_FOLDER_ERR, false, IDLE},
        // Open-or-get downloads what cannot be entered, but not a refusal.
        {"file.txt", ftp_errors::kNoSuchItem, true, GET_NO_CHNG_DIR},
        {"file.txt", SFTP_NOT_A_FOLDER_ERR, true, GET_NO_CHNG_DIR},
        {"locked", ftp_errors::kPermissionDenied, true, IDLE},
        // Anything else closes the connection; the window keeps its place.
        {"sub", ftp_errors::kConnectionLost, false, IDLE_DISC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.answer.GetCode()));
        // After a row that closed the connection, the window has no protocol. Connecting again
        // also renews the fixture's pointer, which would otherwise still refer to the earlier
        // engine.
        if (!tw->protocol) protocol = ConnectTestWindow(tw);
        // A download row leaves the window in a download state, so the next row has to be put back
        // to rest before it starts.
        set_state(tw, IDLE);
        protocol->queued["ftp_cwd"] = {c.answer};
        ChangeTo(c.name, c.mayBeFile);
        EXPECT_EQ(DownloadStartedAsFile(tw->ludra_state), c.endState);
        EXPECT_STREQ(tw->work_dir, "/home/tester");
        // Only rows that end connected and at rest promise a valid folder; the download and
        // disconnect rows check just the path.
        if (c.endState == IDLE) {
            EXPECT_TRUE(tw->work_dir_valid);
        }
    }
}

TEST_F(NavigationStepsTest, ServerThatAcceptsAFolderChangeWithoutMovingHasAFile)
{
    // The folder change itself succeeds here. Only the reported folder, still /home/tester after a
    // change to report.txt, tells that the name was a file.
    protocol->workingFolder = "/home/tester";  // the server stayed
    ChangeTo("report.txt", true);
    EXPECT_EQ(DownloadStartedAsFile(tw->ludra_state), GET_NO_CHNG_DIR);
}

TEST_F(NavigationStepsTest, LineBreaksAndOverlongPathsNeverReachTheServer)
{
    // An FTP command ends at CR LF, so this name sent as it is would carry a second command, DELE
    // old.txt. The change has to stop before ftp_cwd.
    ChangeTo("sub\r\nDELE old.txt");
    EXPECT_EQ(tw->ludra_state, IDLE);
    EXPECT_FALSE(Called("ftp_cwd"));
    EXPECT_STREQ(tw->work_dir, "/home/tester");

    const size_t alertsBefore = RecordedAlerts().size();
    ChangeTo(std::string(600, 'a'));
    // The explicit length of 6 keeps the null character and what follows it. Built from the plain
    // literal, the string would end at "sub", a valid folder name.
    ChangeTo(std::string("sub\0/x", 6));
    EXPECT_FALSE(Called("ftp_cwd"));
    // One alert for each of the two paths. Counting from alertsBefore leaves out whatever the line
    // break case recorded.
    EXPECT_EQ(RecordedAlerts().size(), alertsBefore + 2);

    // A folder the server reports too long for the window is not cut.
    protocol->workingFolder = "/" + std::string(600, 'd');
    ChangeTo("deep");
    EXPECT_EQ(tw->ludra_state, IDLE);
    EXPECT_TRUE(tw->work_dir_valid);
    // The reported path has 601 characters. The field is left empty, since a shortened path would
    // name a different folder, and the window still counts its folder as valid.
    EXPECT_STREQ(tw->work_dir, "");
}

TEST_F(NavigationStepsTest, HistoryGoesBackWithoutForwardEntries)
{
    for (const char* path : {"/a", "/b", "/c", "/c"}) history_push(tw, path);
    // The second "/c" repeats the newest entry and is not added, so four pushes leave three
    // entries.
    EXPECT_EQ(tw->mAnnex->folder_history.size(), 3u);
    EXPECT_EQ(history_go_back(tw), "/b");
    // Going back from /a, /b, /c returns /b and removes both /c and /b. Arrival pushes /b again,
    // which gives /a, /b without a duplicate.
    EXPECT_EQ(tw->mAnnex->folder_history, (std::deque<std::string>{"/a"}));
    history_push(tw, "/b");  // arriving there
    EXPECT_EQ(history_peek_previous(tw), "/a");
}

TEST_F(NavigationStepsTest, FailedListingKeepsWhatArrivedAndIsNotReadAgain)
{
    protocol->workingFolder = "/home/tester/sub";
    protocol->listing = {Entry("a"), Entry("b"), Entry("c")};
    protocol->listingBatch = 2;
    // The first call delivers a batch of two, a and b, and the second fails before c arrives. A
    // third ftp_list call would mean that the listing was started again.
    protocol->queued["ftp_list"] = {kDomainErrorNone, ftp_errors::kUnexpectedReply};
    ChangeTo("sub");
    EXPECT_EQ(tw->ludra_state, IDLE);
    EXPECT_EQ(ListedNames(tw), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(tw->file_list_valid);
    EXPECT_EQ(EngineCallsStartingWith("ftp_list").size(), 2u);
}

TEST_F(NavigationStepsTest, DroppedDataConnectionRelistsOncePerMode)
{
    protocol->connectionLost = true;
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        protocol->queued["ftp_list"] = {ftp_errors::kPassiveFailed};
        // The state is set by hand and polled once, because Settle would run past the CONNECTING
        // state that the first failure leads to.
        set_state(tw, GETTING_LIST);
        do_poll(tw);
        // The count is 1 after both attempts: the first failure uses up the single retry and the
        // second does not add to it.
        EXPECT_EQ(tw->pasv_retries, 1u);
        // The first failure reconnects; the second ends the command.
        EXPECT_EQ(tw->ludra_state, attempt == 0 ? CONNECTING : IDLE);
    }
    // Failures in passive mode leave the count of the other mode alone.
    EXPECT_EQ(tw->port_retries, 0u);
}

// Names are read in pairs of old and new, so the six entries make three renames.
TEST_F(NavigationStepsTest, RenamesKeepTheListingInStep)
{
    // In place, then out of the folder, then an equal pair that is skipped.
    ASSERT_EQ(Run(cmd_Rename, {Entry("old.txt"), Entry("new.txt"), Entry("sub", FOLDER_FF_CODE),
                               Entry("../sub2", FOLDER_FF_CODE), Entry("x"), Entry("x")}),
              0);
    EXPECT_EQ(tw->ludra_state, IDLE);
    EXPECT_TRUE(Called("ftp_rename old.txt new.txt"));
    EXPECT_TRUE(Called("ftp_rename sub ../sub2"));
    EXPECT_FALSE(Called("ftp_rename x x"));
    // The renamed folder no longer exists at its old path, so that full path leaves the recent
    // folders.
    EXPECT_TRUE(Called("RemoveRecentFolder /home/tester/sub"));
    // The row old.txt becomes new.txt, while the row sub is removed because its new name lies in
    // the parent folder.
    EXPECT_EQ(ListedNames(tw), (std::vector<std::string>{"new.txt"}));
}

TEST_F(NavigationStepsTest, ASortedListingKeepsItsOrderThroughListingsAndRenames)
{
    // The window sorts by name: what arrives, and what a rename changes, go
    // to their sorted places.
    tw->file_list->Sort(1);
    protocol->workingFolder = "/home/tester/sub";
    protocol->listing = {Entry("b.txt"), Entry("Server 10"), Entry("A.txt"), Entry("server 9")};
    ChangeTo("sub");
    // The order ignores case and compares digits as numbers: 9 comes before 10, although the
    // character 1 sorts before 9.
    EXPECT_EQ(ListedNames(tw), (std::vector<std::string>{"A.txt", "b.txt", "server 9", "Server 10"}));
    ASSERT_EQ(Run(cmd_Rename, {Entry("A.txt"), Entry("zed.txt")}), 0);
    // The renamed row moves from first to last place. A change made only in place would leave
    // zed.txt at the top.
    EXPECT_EQ(ListedNames(tw), (std::vector<std::string>{"b.txt", "server 9", "Server 10", "zed.txt"}));
    EXPECT_TRUE(tw->file_list->IsSorted());
}

TEST_F(NavigationStepsTest, VMSFolderIsFoundByItsDirectoryFile)
{
    tw->server_type = serverType_VMS;
    tw->file_list->RemoveAll();
    tw->file_list->Append(Entry("DOCS.DIR;1", FOLDER_FF_CODE));
    // The command names the folder DOCS while its row reads DOCS.DIR;1, so a plain comparison of
    // names would miss it and leave the old row in the list.
    ASSERT_EQ(Run(cmd_Rename, {Entry("DOCS", FOLDER_FF_CODE), Entry("ARCHIVE", FOLDER_FF_CODE)}), 0);
    EXPECT_EQ(ListedNames(tw), (std::vector<std::string>{"ARCHIVE"}));
}

TEST_F(NavigationStepsTest, MoveFromAnotherWindowTakesTheItemOutOfItsListing)
{
    TransferWindow* source = OpenTestWindow();
    ASSERT_NE(source, nullptr);
    source->file_list->Append(Entry("moved.txt"));
    // The window that receives the item finds the other listing through this pointer; without it
    // the row in the source would stay.
    tw->drag_source = source;
    ASSERT_EQ(Run(cmd_Move, {Entry("/elsewhere/moved.txt"), Entry("moved.txt")}), 0);
    EXPECT_EQ(source->file_list->Count(), 0);
    EXPECT_EQ(ListedNames(tw), (std::vector<std::string>{"sub", "old.txt", "moved.txt"}));
    // The pointer has to be cleared by the end of the move, as the source window is closed next
    // and would leave it dangling.
    EXPECT_EQ(tw->drag_source, nullptr);
    CloseTestWindow(source);
}

TEST_F(NavigationStepsTest, MadeFolderIsListedOnlyWhenItIsInThisFolder)
{
    struct Case {
        const char* name;
        const char* listed;  // null: nothing added
    };
    // A trailing slash is dropped before the name is listed. A slash inside the name, as in "a/b"
    // or "../up", puts the new folder somewhere else, so no row is added.
    const Case cases[] = {{"new/", "new"}, {"made", "made"}, {"a/b", nullptr}, {"../up", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = tw->file_list->Count();
        ASSERT_EQ(Run(cmd_MakeFolder, {Entry(c.name)}), 0);
        EXPECT_EQ(tw->ludra_state, IDLE);
        if (c.listed == nullptr) {
            EXPECT_EQ(tw->file_list->Count(), before);
        } else {
            CodedFFname made;
            made.SetName(c.listed);
            const int row = find_list_row(tw, made);
            ASSERT_GT(row, 0);
            // Get overwrites the search name with the stored row, so the checks below read the
            // list's values and not those set here.
            tw->file_list->Get(row, made);
            EXPECT_EQ(made.code, FOLDER_FF_CODE);
            EXPECT_EQ(made.size, -1);
        }
    }
}

TEST_F(NavigationStepsTest, RawCommandsRereadTheFolderUnlessTheyCannotMoveIt)
{
    struct Case {
        const char* text;
        bool rereads;
    };
    // The lower-case "site help" shows that letter case does not matter. Even NOOP rereads the
    // folder: skipping is the exception, not the rule.
    const Case cases[] = {{"NOOP", true}, {"SITE CHMOD 644 old.txt", true}, {"site help", false},
                          {"HELP", false}, {"SITE IDLE 60", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Called searches the whole record, so an ftp_pwd from an earlier row would be taken for
        // this one.
        EngineCalls().clear();
        ASSERT_EQ(Run(cmd_SendCommand, {Entry(c.text)}), 0);
        EXPECT_EQ(tw->ludra_state, IDLE);
        EXPECT_TRUE(Called(std::string("ftp_cmd ") + c.text));
        EXPECT_EQ(Called("ftp_pwd"), c.rereads);
    }
    EngineCalls().clear();
    ASSERT_EQ(Run(cmd_SendCommand, {Entry("NOOP\r\nDELE old.txt")}), 0);
    EXPECT_FALSE(Called("ftp_cmd"));
    EXPECT_EQ(tw->ludra_state, IDLE);

    // QUIT logs out and leaves the window disconnected in its folder.
    ASSERT_EQ(Run(cmd_SendCommand, {Entry("QUIT")}), 0);
    // QUIT goes to the protocol's own logout, which lets the window end as disconnected instead of
    // waiting at rest on a closed connection.
    EXPECT_TRUE(Called("ftp_quit"));
    EXPECT_EQ(tw->ludra_state, IDLE_DISC);
    EXPECT_STREQ(tw->work_dir, "/home/tester");
}

TEST_F(NavigationStepsTest, SearchOpensAShortcutListOfWhatItFound)
{
    protocol->found = {"/pub/report.txt", "/pub/old/report.txt"};
    ASSERT_EQ(Run(cmd_Search, {Entry("report")}), 0);
    EXPECT_EQ(tw->ludra_state, IDLE);
    EXPECT_TRUE(Called("OpenUntitledShortcutList 127.0.0.1:report /pub/report.txt /pub/old/report.txt"));

    protocol->found.clear();
    EngineCalls().clear();
    ASSERT_EQ(Run(cmd_Search, {Entry("nothing")}), 0);
    // A search without results still opens a list, titled with host and search text but empty.
    // Comparing the whole vector also proves that it opens just once.
    EXPECT_EQ(EngineCallsStartingWith("OpenUntitledShortcutList"),
              std::vector<std::string>{"OpenUntitledShortcutList 127.0.0.1:nothing"});
}

TEST_F(NavigationStepsTest, SetPermissionsUpdatesEachListedItem)
{
    CodedFFname first = Entry("old.txt");
    first.permissions = 0640;
    CodedFFname second = Entry("sub", FOLDER_FF_CODE);
    second.permissions = 0750;
    ASSERT_EQ(Run(cmd_SetPermissions, {first, second}), 0);
    EXPECT_EQ(tw->ludra_state, IDLE);
    // The record holds the mode in decimal: octal 0640 appears as 416 and 0750 as 488.
    EXPECT_TRUE(Called("ftp_chmod old.txt " + std::to_string(0640)));
    EXPECT_TRUE(Called("ftp_chmod sub " + std::to_string(0750)));
    CodedFFname listed;
    tw->file_list->Get(find_list_row(tw, first), listed);
    // The row stores the mode together with a flag that marks it as known, so comparing with 0640
    // alone would fail.
    EXPECT_EQ(listed.permissions, 0640u | kCodedPermissionsValid);
}

}  // namespace
