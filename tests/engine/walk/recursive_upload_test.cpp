// Recursive uploads to a real SFTP server, as far as they go without file
// transfers: a tree of folders is made on the server, and a mirror of an
// up-to-date tree sends nothing and deletes the server's strays.
#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "transfer/uploader.h"
#include "walk_test_window.h"

#include <algorithm>
#include <fstream>

namespace fs = std::filesystem;
using walk_test::Items;
using walk_test::WalkWindowTest;
using walk_test::Write;

namespace {

class RecursiveUploadTest : public WalkWindowTest {
protected:
    void TearDown() override
    {
        tw->uploader = nullptr;
        WalkWindowTest::TearDown();
    }

    // Starts the upload of the local items into the window's folder, as the
    // put command prepares it, and waits until the window rests.
    bool Upload(const std::vector<fs::path>& items, bool mirror, bool deleteStrays)
    {
        std::vector<Utilities::FileRef> refs;
        for (const fs::path& item : items) refs.emplace_back(item.string(), false);
        init_upload(uploader, refs, 4, 4, false, 0, 0);
        tw->uploader = &uploader;
        tw->mirror_xfer = mirror;
        tw->delete_strays = deleteStrays;
        tw->cur_cmd = cmd_Put;
        tw->local_files.clear();
        tw->namelist = std::make_shared<CodedFFnameList>();
        test_support::EngineCalls().clear();
        // What the put command's start leaves: the walk's first state.
        tw->dir_stack_base = 0;
        tw->is_preflight = DisplayOverallProgress.Get();
        tw->did_preflight = false;
        tw->missing_local_depth = 0;
        tw->mAnnex->transfer_queue.Clear();
        tw->dir_stack_top = 0;
        tw->dir_stack[0].path = std::string(tw->work_dir);
        tw->dir_stack[0].list = tw->namelist;
        tw->cur_cmd = 0;
        set_state(tw, mirror ? WindowState::RPUT_GET_LIST : WindowState::RPUT_START);
        return platform::RunLoop::Main().runUntil([&] { return Resting(); }, std::chrono::seconds(60));
    }

    Uploader uploader;
};

TEST_F(RecursiveUploadTest, FolderTreeIsMadeOnTheServer)
{
    const fs::path local = test_support::MakeScratchFolder("local") / "tree";
    fs::create_directories(local / "Ünïcødé" / "ß" / "empty");
    const int levels = walk_test::LevelsThatFit(root / "tree" / "deep", 58);
    fs::create_directories(walk_test::NestedFolders(local / "deep", levels));
    fs::create_directories(root / "tree" / "deep");  // partly there already: entered, not made
    ASSERT_NO_FATAL_FAILURE(ConnectToSftpServer());
    ASSERT_TRUE(Upload({local}, false, false));
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(Items(root / "tree"), Items(local));
}

TEST_F(RecursiveUploadTest, MirrorOfAnUpToDateTreeDeletesOnlyServerStrays)
{
    const fs::path local = test_support::MakeScratchFolder("local") / "site";
    Write(local / "index.html", "index");
    Write(local / "pages" / "a.html", "a");
    Write(root / "site" / "index.html", "index");
    Write(root / "site" / "pages" / "a.html", "a");
    Write(root / "site" / "stray.txt", "stray");
    Write(root / "site" / "pages" / "old" / "gone.html", "gone");
    fs::create_symlink("index.html", root / "site" / "link");  // links are never strays
    // The local copies are older than the server's.
    const auto older = fs::last_write_time(root / "site" / "index.html") - std::chrono::hours(1);
    fs::last_write_time(local / "index.html", older);
    fs::last_write_time(local / "pages" / "a.html", older);
    ASSERT_NO_FATAL_FAILURE(ConnectToSftpServer());
    ASSERT_TRUE(Upload({local}, true, true));
    EXPECT_TRUE(Errors().empty());
    EXPECT_NE(tw->ludra_state, WindowState::RPUT_SETTING_UP);  // nothing was sent
    EXPECT_EQ(Items(root / "site"), (std::vector<std::string>{"index.html", "link", "pages", "pages/a.html"}));
    EXPECT_EQ(tw->mAnnex->transfer_queue.FileCount(), 0u);
    EXPECT_EQ(tw->mAnnex->transfer_queue.FileDeletionCount(), 1u);
    EXPECT_EQ(tw->mAnnex->transfer_queue.FolderDeletionCount(), 1u);
}

}  // namespace

namespace {

TEST_F(RecursiveUploadTest, TreeWithFilesIsSentWhole)
{
    const fs::path local = test_support::MakeScratchFolder("local") / "tree";
    Write(local / "Ünïcødé файл.txt", "utf-8");
    Write(local / "sub" / "inner.bin", std::string(70000, 'b'));
    Write(local / "sub" / "empty.txt", "");
    fs::create_directories(local / "empty");
    const int levels = walk_test::LevelsThatFit(root / "tree" / "deep", 58, 11);
    Write(walk_test::NestedFolders(local / "deep", levels) / "bottom.txt", "bottom");
    ASSERT_NO_FATAL_FAILURE(ConnectToSftpServer());
    tw->local_files = {local};
    ASSERT_TRUE(Run(cmd_Put, {}));
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(test_support::RunCommand("diff -r '" + local.string() + "' '" + (root / "tree").string() + "'").status, 0);
}

}  // namespace

namespace {

// The end of an upload: a droplet's upload that asks to quit asks the
// program to quit unless quitting needs the user; one that ends in the
// parent folder still reports the paths it skipped.
TEST_F(RecursiveUploadTest, QuitAfterPutAsksToQuitOnceDone)
{
    struct Case {
        bool quit;
        bool needsInteraction;
        bool terminates;
    };
    const Case cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    const fs::path local = test_support::MakeScratchFolder("local") / "drop";
    Write(local / "a.txt", "a");
    ASSERT_NO_FATAL_FAILURE(ConnectToSftpServer());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "quit " << c.quit << ", interaction " << c.needsInteraction);
        fakes.glue->quitNeedsInteraction = c.needsInteraction;
        tw->local_files = {local};
        const uint64_t flags = encode_upload_args(0, 0, false, false, false, false, false, false, c.quit);
        ASSERT_TRUE(Run(cmd_Put, {}, std::chrono::seconds(60), flags));
        EXPECT_TRUE(Errors().empty());
        EXPECT_EQ(test_support::EngineCallsStartingWith("TerminateApplication").size(), c.terminates ? 1u : 0u);
        EXPECT_EQ(Items(root / "drop"), (std::vector<std::string>{"a.txt"}));
    }
}

TEST_F(RecursiveUploadTest, UploadEndingInTheParentReportsSkippedLongPaths)
{
    const fs::path local = test_support::MakeScratchFolder("local") / "tree";
    // Three folders of long names make a server path longer than a folder
    // path may be.
    fs::path tooDeep = local / "deep";
    for (const char letter : {'a', 'b', 'c'}) tooDeep /= std::string(200, letter);
    Write(tooDeep / "lost.txt", "lost");
    Write(local / "kept.txt", "kept");
    ASSERT_NO_FATAL_FAILURE(ConnectToSftpServer());
    tw->local_files = {local};
    // Asked to quit too: an upload that skipped items stays on screen.
    const uint64_t flags = encode_upload_args(0, 0, false, false, false, false, true, false, true);
    ASSERT_TRUE(Run(cmd_Put, {}, std::chrono::seconds(60), flags));
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("deep"), std::string::npos) << errors[0];
    EXPECT_TRUE(fs::exists(root / "tree" / "kept.txt"));
    EXPECT_EQ(std::string(tw->work_dir), root.parent_path().string());
    EXPECT_TRUE(test_support::EngineCallsStartingWith("TerminateApplication").empty());
}

}  // namespace
