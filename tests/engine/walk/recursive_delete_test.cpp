// Recursive deletes and Get Info walk a real server's tree: folders go
// after their contents, links are deleted themselves and never followed,
// the walk stops at its depth limit, and Get Info counts what is there.
#include "engine/commands/commands.h"
#include "walk_test_window.h"

#include <fstream>

namespace fs = std::filesystem;
using walk_test::Items;
using walk_test::WalkWindowTest;
using walk_test::Write;

namespace {

// A tree with UTF-8 names, empty folders, links to an ancestor, to a file
// and out of the tree, and `depth` nested folders below the top.
void MakeTree(const fs::path& top, int depth)
{
    Write(top / "Ünïcødé файл.txt", "utf-8");
    Write(top / "sub" / "inner.txt", "inner");
    fs::create_directories(top / "empty");
    fs::create_directories(top / "sub" / "empty too");
    fs::create_directory_symlink("..", top / "sub" / "up");
    fs::create_symlink("../Ünïcødé файл.txt", top / "sub" / "to file");
    fs::create_symlink("../../outside.txt", top / "sub" / "out");
    fs::path deep = top;
    for (int level = 1; level < depth; ++level) deep /= "d";
    fs::create_directories(deep);
    Write(deep / "bottom.txt", "bottom");
}

class RecursiveDeleteTest : public WalkWindowTest {};

TEST_F(RecursiveDeleteTest, TreeGoesLinksAreNotFollowed)
{
    Write(root / "outside.txt", "kept");
    MakeTree(root / "top", 62);
    Write(root / "other.txt", "kept");
    ASSERT_NO_FATAL_FAILURE(ConnectToSftpServer());
    ASSERT_TRUE(Run(cmd_Delete, {"top", "other.txt"}));
    EXPECT_TRUE(Errors().empty());
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "top")));
    EXPECT_FALSE(fs::exists(root / "other.txt"));
    EXPECT_TRUE(fs::exists(root / "outside.txt"));  // the link went, not its target
}

TEST_F(RecursiveDeleteTest, OneLevelTooDeepEndsTheCommand)
{
    MakeTree(root / "top", 63);
    ASSERT_NO_FATAL_FAILURE(ConnectToSftpServer());
    ASSERT_TRUE(Run(cmd_Delete, {"top"}));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].rfind("ErrorSheet -21018", 0), 0u);
    EXPECT_TRUE(fs::exists(root / "top"));
    // What lay within the limit is gone; the deepest folder is still there.
    fs::path deepest = root / "top";
    for (int level = 1; level < 63; ++level) deepest /= "d";
    EXPECT_TRUE(fs::exists(deepest / "bottom.txt"));
}

TEST_F(RecursiveDeleteTest, GetInfoCountsFilesFoldersAndSizes)
{
    Write(root / "a.txt", "12345");
    Write(root / "b.txt", "123");
    Write(root / "folder" / "c.txt", "1");
    Write(root / "folder" / "d.txt", "12");
    Write(root / "folder" / "e.txt", "1234");
    fs::create_directory_symlink(".", root / "folder" / "self");
    ASSERT_NO_FATAL_FAILURE(ConnectToSftpServer());
    ASSERT_TRUE(Run(cmd_GetInfo, {{"a.txt", 5}, {"b.txt", 3}, {"folder", -1}}));
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(tw->info_file_count, 5);
    EXPECT_EQ(tw->info_folder_count, 1);
    EXPECT_EQ(tw->info_total_size, 15);
    EXPECT_TRUE(fs::exists(root / "folder" / "c.txt"));
}

TEST_F(RecursiveDeleteTest, DeletesThroughSshd)
{
    test_peers::SshdServer server{test_peers::SshdOptions{.currentUser = true}};
    ASSERT_TRUE(server.start());
    ASSERT_NO_FATAL_FAILURE(ConnectToSshd(server));
    MakeTree(root / "top", 5);
    Write(root / "outside.txt", "kept");
    ASSERT_TRUE(Run(cmd_Delete, {"top"}));
    EXPECT_TRUE(Errors().empty());
    EXPECT_FALSE(fs::exists(root / "top"));
    EXPECT_TRUE(fs::exists(root / "outside.txt"));
}

}  // namespace
