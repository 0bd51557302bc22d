// Recursive downloads and mirrors from a real SFTP server, as far as they
// go without file transfers: folder trees are made locally (merging into
// folders that exist), the counting pass counts what the tree holds, and a
// mirror of an up-to-date tree transfers nothing and trashes local strays.
#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "engine/files/local_folder_answers.h"
#include "prefs/preferences_table.h"
#include "support/headless_services.h"
#include "system/alias.h"
#include "system/file_ref.h"
#include "walk_test_window.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using walk_test::Items;
using walk_test::WalkWindowTest;
using walk_test::Write;

namespace {

// XDG_DATA_HOME must be set before this is called, since a path cannot be built from the null
// pointer getenv gives for an unset variable. The variable is read anew on each call.
fs::path TrashFiles()
{
    return fs::path(std::getenv("XDG_DATA_HOME")) / "Trash" / "files";
}

class RecursiveDownloadTest : public WalkWindowTest {
protected:
    // Besides returning the new folder, this makes it the target of the next get, so it has to run
    // before the command does.
    fs::path Destination()
    {
        const fs::path destination = test_support::MakeScratchFolder("into");
        tw->local_files = {destination};
        return destination;
    }
};

TEST_F(RecursiveDownloadTest, FolderTreeIsMadeAndMergedLocally)
{
    fs::create_directories(root / "top" / "Ünïcødé" / "ß" / "empty");
    fs::create_directories(root / "top" / "second");
    const fs::path deep = root / "top" / "deep";
    fs::create_directories(walk_test::NestedFolders(deep, walk_test::LevelsThatFit(deep, 60)));
    // Points back at "top", so a walk that followed it would enter the same folders again.
    fs::create_directory_symlink("..", root / "top" / "second" / "up");
    const fs::path destination = Destination();
    // Already there: merged into, and what it holds stays.
    Write(destination / "top" / "second" / "mine.txt", "mine");
    ASSERT_NO_FATAL_FAILURE(ConnectToSftpServer());
    ASSERT_TRUE(Run(cmd_Get, {"top"}));
    EXPECT_TRUE(Errors().empty());
    std::vector<std::string> expected = Items(root / "top");
    // The link must not be made locally. The erase needs find to succeed, so it relies on Items
    // listing links too.
    expected.erase(std::find(expected.begin(), expected.end(), "second/up"));
    expected.push_back("second/mine.txt");
    // set_difference needs both ranges sorted, and the push_back above put "second/mine.txt" last.
    // The list in made is used just as Items returns it, so Items has to return sorted paths.
    std::sort(expected.begin(), expected.end());
    const std::vector<std::string> made = Items(destination / "top");
    std::vector<std::string> missing, extra;
    std::set_difference(expected.begin(), expected.end(), made.begin(), made.end(), std::back_inserter(missing));
    std::set_difference(made.begin(), made.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    // The streamed part is evaluated only when the check fails, so front() is never called on an
    // empty vector.
    EXPECT_TRUE(missing.empty()) << missing.front();
    EXPECT_TRUE(extra.empty()) << extra.front();
}

TEST_F(RecursiveDownloadTest, CountingPassTotalsEqualTheTree)
{
    // The totals checked below come from the counting pass, which runs only while this preference
    // is on.
    ASSERT_TRUE(DisplayOverallProgress.Get());
    int files = 0;
    int64_t bytes = 0;
    for (const char* name : {"a.txt", "sub/b.txt", "sub/deeper/c.bin", "sub/deeper/ünï.txt", "other/d"}) {
        // Each file has its own size: 10, 17, 24, 31 and 38 bytes, 120 in all. One file counted in
        // place of another would therefore change the byte total, though not the file count.
        const std::string text(size_t(10 + files * 7), 'x');
        Write(root / "top" / name, text);
        ++files;
        bytes += int64_t(text.size());
    }
    fs::create_directories(root / "top" / "empty");
    ASSERT_NO_FATAL_FAILURE(ConnectToSftpServer());
    // Called only for its effect on the window's local_files; the path itself is not needed.
    Destination();
    ASSERT_TRUE(Run(cmd_Get, {"top"}));
    EXPECT_TRUE(Errors().empty());
    const TransferPreflight& queue = tw->mAnnex->transfer_queue;
    EXPECT_EQ(queue.FileCount(), uint32_t(files));
    EXPECT_EQ(queue.ByteCount(), uint64_t(bytes));
    EXPECT_EQ(queue.FolderCount(), 5u);  // top, empty, other, sub, sub/deeper
}

TEST_F(RecursiveDownloadTest, MirrorOfAnUpToDateTreeOnlyTrashesStrays)
{
    Write(root / "site" / "index.html", "index");
    Write(root / "site" / "pages" / "a.html", "a");
    const fs::path local = Destination() / "site";
    // The copies have the same contents as the server's files and are written after them, so none
    // is older than its source.
    Write(local / "index.html", "index");
    Write(local / "pages" / "a.html", "a");
    Write(local / "stray.txt", "stray");
    Write(local / "pages" / "old" / "gone.html", "gone");
    Write(local / ".hidden", "invisible: never a stray");
    // Replaces the parent folder that Destination() set: a mirror compares the window's folder
    // with this one directly, without adding a "site" level.
    tw->local_files = {local};
    // Has to come before the connection, so that the window opens in "site" and the empty name
    // below stands for that folder.
    root /= "site";
    ASSERT_NO_FATAL_FAILURE(ConnectToSftpServer());
    // The mirror flag alone leaves strays in place; the destructive flag is what lets the command
    // trash them.
    ASSERT_TRUE(Run(cmd_Get, {""}, std::chrono::seconds(60), cmd_flag::download_mirror | cmd_flag::download_destructive));
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(tw->ludra_state == WindowState::IDLE || tw->ludra_state == WindowState::GETTING_LIST);
    EXPECT_EQ(Items(local), (std::vector<std::string>{".hidden", "index.html", "pages", "pages/a.html"}));
    EXPECT_TRUE(fs::exists(TrashFiles() / "stray.txt"));
    // A stray folder is trashed as one item under its own name: "pages/old/gone.html" ends up as
    // "old/gone.html", without "pages".
    EXPECT_TRUE(fs::exists(TrashFiles() / "old" / "gone.html"));
}

}  // namespace

namespace {

// An entry whose name could not be set (512 bytes do not fit) names
// nothing: it is never taken for the folder the window is in.
TEST_F(RecursiveDownloadTest, AnEntryLeftWithoutANameDownloadsNothing)
{
    // With files both in the window's folder and below it, a get that fell back to the whole
    // folder would leave something in the destination.
    Write(root / "top" / "a.txt", "a");
    Write(root / "b.txt", "b");
    const fs::path destination = Destination();
    ASSERT_NO_FATAL_FAILURE(ConnectToSftpServer());
    ASSERT_TRUE(Run(cmd_Get, {std::string(512, 'x')}));
    EXPECT_TRUE(fs::is_empty(destination)) << Items(destination).size() << " items were downloaded";
}

TEST_F(RecursiveDownloadTest, TreeWithFilesDownloadsWhole)
{
    Write(root / "top" / "Ünïcødé файл.txt", "utf-8");
    Write(root / "top" / "sub" / "inner.bin", std::string(70000, 'b'));
    Write(root / "top" / "sub" / "empty.txt", "");
    fs::create_directories(root / "top" / "empty");
    const fs::path deep = root / "top" / "deep";
    Write(walk_test::NestedFolders(deep, walk_test::LevelsThatFit(deep, 60, 11)) / "bottom.txt", "bottom");
    const fs::path destination = Destination();
    ASSERT_NO_FATAL_FAILURE(ConnectToSftpServer());
    ASSERT_TRUE(Run(cmd_Get, {"top"}));
    EXPECT_TRUE(Errors().empty());
    // diff -r exits with 0 only if both trees hold the same names and the same bytes, so a missing
    // empty file or folder fails here as well. The single quotes keep spaces in the paths intact,
    // but a path must not contain a quote itself.
    EXPECT_EQ(test_support::RunCommand("diff -r '" + (root / "top").string() + "' '" + (destination / "top").string() + "'").status, 0);
}

// A get given no local folder takes the download folder of the
// preferences; when that folder is gone it says so, asks for attention and
// asks for a folder.
TEST_F(RecursiveDownloadTest, WithoutAFolderTheDownloadFolderIsUsedOrAskedFor)
{
    fs::create_directories(root / "top" / "inner");
    ASSERT_NO_FATAL_FAILURE(ConnectToSftpServer());
    const fs::path downloads = test_support::MakeScratchFolder("downloads");
    UseDownloadFolder.Set(true);
    DownloadFolder.Set(Utilities::Alias(Utilities::FileRef(downloads.string(), true)));
    // An empty list is what sends the get to the download folder of the preferences.
    tw->local_files.clear();
    ASSERT_TRUE(Run(cmd_Get, {"top"}));
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(fs::is_directory(downloads / "top" / "inner"));

    // The preference still refers to this folder, so the second get finds a setting whose target
    // is gone.
    fs::remove_all(downloads);
    test_support::ClearRecordedCalls();
    tw->local_files.clear();
    // The command is set up and started by hand because it stops to wait for an answer, and the
    // window does not rest until that comes. The state is checked right after do_command_now, with
    // no run loop in between.
    tw->namelist = std::make_shared<CodedFFnameList>();
    CodedFFname entry;
    entry.SetName("top");
    tw->namelist->Append(entry);
    tw->cur_cmd = cmd_Get;
    test_support::EngineCalls().clear();
    ASSERT_EQ(do_command_now(tw), 0);
    EXPECT_EQ(tw->ludra_state, WindowState::GET_NO_CHNG_DIR_ASK_FOLDER);
    EXPECT_FALSE(test_support::EngineCallsStartingWith("ReportCommandError 0").empty());
    const auto& notifications = test_support::RecordedNotifications();
    EXPECT_TRUE(std::any_of(notifications.begin(), notifications.end(),
                            [](const auto& notification) { return notification.kind == "notify_attention"; }));
    // Answers the pending question, so that the command can end and the window comes to rest
    // before the fixture is torn down.
    download_folder_cancelled(tw);
    EXPECT_TRUE(platform::RunLoop::Main().runUntil([&] { return Resting(); }, std::chrono::seconds(20)));
    // Preferences outlive the window, so this one is switched off again for the tests that follow.
    UseDownloadFolder.Set(false);
}

}  // namespace
