// Recursive commands against vsftpd and proftpd: a fixture tree (UTF-8
// names, empty folders, links, 62 levels) is downloaded, uploaded, deleted
// and mirrored, and each result compared with diff -r.
#include "engine/commands/command_flags.h"
#include "peers/proftpd_server.h"
#include "peers/scripted_ftp_server.h"
#include "peers/vsftpd_server.h"
#include "platform/user_defaults.h"
#include "walk_test_window.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace fs = std::filesystem;
using walk_test::Write;

namespace {

enum class Peer { vsftpd, proftpd };

std::string PeerName(const ::testing::TestParamInfo<Peer>& info)
{
    return info.param == Peer::vsftpd ? "vsftpd" : "proftpd";
}

// Files, an empty folder, UTF-8 names and `levels` nested folders.
void MakeTree(const fs::path& top, int levels)
{
    Write(top / "Ünïcødé файл.txt", "utf-8");
    Write(top / "sub" / "inner.bin", std::string(70000, 'b'));
    Write(top / "sub" / "empty.txt", "");
    fs::create_directories(top / "empty");
    Write(walk_test::NestedFolders(top, levels) / "bottom.txt", "bottom");
}

int CountOf(const std::string& text, const std::string& what)
{
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

bool SameTrees(const fs::path& a, const fs::path& b)
{
    return test_support::RunCommand("diff -r '" + a.string() + "' '" + b.string() + "' >&2").status == 0;
}

class RecursiveFtpServersTest : public walk_test::WalkWindowTest, public ::testing::WithParamInterface<Peer> {
protected:
    void SetUp() override
    {
        WalkWindowTest::SetUp();
        const test_peers::FtpServerOptions options{.anonymous = false, .localUser = true};
        if (GetParam() == Peer::vsftpd) {
            server = std::make_unique<test_peers::VsftpdServer>(options);
        } else {
            server = std::make_unique<test_peers::ProftpdServer>(options);
        }
        fixture = test_support::MakeScratchFolder("fixture") / "tree";
        // The server names its folders by their canonical paths.
        const fs::path serverTree = fs::weakly_canonical(server->userRoot()) / "tree";
        MakeTree(fixture, walk_test::LevelsThatFit(serverTree, 61, 11));
    }
    // Files put in place before the start become the account's.
    void Start()
    {
        ASSERT_TRUE(server->start());
        ASSERT_NO_FATAL_FAILURE(ConnectToFtp(*server));
    }

    std::unique_ptr<test_peers::FtpPeerServer> server;
    fs::path fixture;
};

TEST_P(RecursiveFtpServersTest, TreeIsDownloadedWhole)
{
    fs::copy(fixture, server->userRoot() / "tree", fs::copy_options::recursive);
    ASSERT_NO_FATAL_FAILURE(Start());
    const fs::path into = test_support::MakeScratchFolder("into");
    tw->local_files = {into};
    ASSERT_TRUE(Run(cmd_Get, {"tree"}, std::chrono::seconds(120)));
    EXPECT_TRUE(Errors().empty()) << (Errors().empty() ? "" : Errors()[0]);
    EXPECT_TRUE(SameTrees(fixture, into / "tree"));
}

TEST_P(RecursiveFtpServersTest, TreeIsUploadedWhole)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    tw->local_files = {fixture};
    ASSERT_TRUE(Run(cmd_Put, {}, std::chrono::seconds(120)));
    EXPECT_TRUE(Errors().empty()) << (Errors().empty() ? "" : Errors()[0]);
    EXPECT_TRUE(SameTrees(fixture, root / "tree"));
}

TEST_P(RecursiveFtpServersTest, TreeIsDeletedLinksAreNotFollowed)
{
    fs::copy(fixture, server->userRoot() / "tree", fs::copy_options::recursive);
    Write(server->userRoot() / "outside.txt", "kept");
    // proftpd refuses DELE on a link to a folder, so only vsftpd gets one.
    if (GetParam() == Peer::vsftpd) fs::create_directory_symlink("..", server->userRoot() / "tree" / "sub" / "up");
    fs::create_symlink("../../outside.txt", server->userRoot() / "tree" / "sub" / "out");
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(Run(cmd_Delete, {"tree"}, std::chrono::seconds(120)));
    EXPECT_TRUE(Errors().empty()) << (Errors().empty() ? "" : Errors()[0]);
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "tree")));
    EXPECT_TRUE(fs::exists(root / "outside.txt"));
}

TEST_P(RecursiveFtpServersTest, MirrorBringsAStaleCopyUpToDate)
{
    fs::copy(fixture, server->userRoot() / "tree", fs::copy_options::recursive);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(ChangeFolder(root / "tree"));
    // A local copy with one file missing, one stray and one stale file.
    const fs::path local = test_support::MakeScratchFolder("mirror") / "tree";
    fs::copy(fixture, local, fs::copy_options::recursive);
    fs::remove(local / "sub" / "inner.bin");
    Write(local / "stray.txt", "stray");
    Write(local / "Ünïcødé файл.txt", "stale");
    fs::last_write_time(local / "Ünïcødé файл.txt", fs::file_time_type::clock::now() - std::chrono::hours(48));
    fs::last_write_time(root / "tree" / "Ünïcødé файл.txt", fs::file_time_type::clock::now());
    tw->local_files = {local};
    ASSERT_TRUE(Run(cmd_Get, {""}, std::chrono::seconds(120),
                    cmd_flag::download_mirror | cmd_flag::download_destructive));
    EXPECT_TRUE(Errors().empty()) << (Errors().empty() ? "" : Errors()[0]);
    EXPECT_TRUE(SameTrees(fixture, local));
    EXPECT_TRUE(fs::exists(fs::path(std::getenv("XDG_DATA_HOME")) / "Trash" / "files" / "stray.txt"));
}

INSTANTIATE_TEST_SUITE_P(Servers, RecursiveFtpServersTest, ::testing::Values(Peer::vsftpd, Peer::proftpd), PeerName);

// vsftpd lists a folder it cannot open as "226 Transfer done (but failed to
// open directory)". The walk reports it, or skips it when asked to; either
// way a mirror never takes the local copies of its items for strays.
using UnreadableFolderTest = walk_test::WalkWindowTest;

TEST_F(UnreadableFolderTest, IsReportedAndItsLocalCopyIsNeverTakenForStrays)
{
    test_peers::VsftpdServer server(test_peers::FtpServerOptions{.anonymous = false, .localUser = true});
    Write(server.userRoot() / "tree" / "open.txt", "open");
    Write(server.userRoot() / "tree" / "locked" / "kept.txt", "kept");
    ASSERT_TRUE(server.start());
    const fs::path locked = server.userRoot() / "tree" / "locked";
    fs::permissions(locked, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
    ASSERT_NO_FATAL_FAILURE(ConnectToFtp(server));
    ASSERT_TRUE(ChangeFolder(root / "tree"));
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skipping unreadable folders" : "reporting them");
        IgnoreDownloadPermissionErrors.Set(skip);
        const fs::path local = test_support::MakeScratchFolder(skip ? "mirror-skip" : "mirror-report") / "tree";
        Write(local / "open.txt", "open");
        Write(local / "locked" / "kept.txt", "my own copy");
        tw->local_files = {local};
        const bool ran = Run(cmd_Get, {""}, std::chrono::seconds(60),
                             cmd_flag::download_mirror | cmd_flag::download_destructive);
        IgnoreDownloadPermissionErrors.Set(false);
        ASSERT_TRUE(ran);
        EXPECT_EQ(Errors().empty(), skip) << (Errors().empty() ? "" : Errors()[0]);
        EXPECT_EQ(test_support::ReadFile(local / "locked" / "kept.txt"), "my own copy");
        test_support::EngineCalls().clear();
    }
    fs::permissions(locked, fs::perms::owner_all);
}

// vsftpd lists dates to the minute while its MDTM answers to the second. A
// mirror download run again over the unchanged folder fetches nothing: each
// copy keeps the server's own date, also one in a folder missing locally at
// the first run (queued without a date check), with and without the
// counting pass.
using MirrorAgainTest = walk_test::WalkWindowTest;

TEST_F(MirrorAgainTest, ASecondMirrorOfAnUnchangedFolderSendsNoRetr)
{
    test_peers::VsftpdServer server(test_peers::FtpServerOptions{.anonymous = false, .localUser = true});
    const fs::path tree = server.userRoot() / "tree";
    Write(tree / "top.txt", "top");
    Write(tree / "sub" / "inner.txt", "inner");
    // Three hours ago, at 37 seconds past the minute.
    const auto then = std::chrono::floor<std::chrono::minutes>(fs::file_time_type::clock::now() - std::chrono::hours(3)) +
                      std::chrono::seconds(37);
    for (const fs::path& file : {tree / "top.txt", tree / "sub" / "inner.txt"}) fs::last_write_time(file, then);
    ASSERT_TRUE(server.start());
    ASSERT_NO_FATAL_FAILURE(ConnectToFtp(server));
    ASSERT_TRUE(ChangeFolder(root / "tree"));
    const auto retrs = [&] { return CountOf(test_support::ReadFile(server.folder() / "vsftpd.log"), "\"RETR "); };
    for (const bool counting : {true, false}) {
        SCOPED_TRACE(counting ? "with the counting pass" : "without it");
        DisplayOverallProgress.Set(counting);
        const fs::path local = test_support::MakeScratchFolder(counting ? "again-counting" : "again-direct") / "tree";
        fs::create_directories(local);
        tw->local_files = {local};
        const int before = retrs();
        ASSERT_TRUE(Run(cmd_Get, {""}, std::chrono::seconds(60), cmd_flag::download_mirror));
        EXPECT_TRUE(Errors().empty()) << (Errors().empty() ? "" : Errors()[0]);
        EXPECT_EQ(retrs() - before, 2);
        const auto seconds = [](const fs::path& file) {
            return std::chrono::floor<std::chrono::seconds>(fs::last_write_time(file).time_since_epoch()).count();
        };
        for (const char* file : {"top.txt", "sub/inner.txt"}) EXPECT_EQ(seconds(local / file), seconds(tree / file)) << file;
        const int first = retrs();
        ASSERT_TRUE(Run(cmd_Get, {""}, std::chrono::seconds(60), cmd_flag::download_mirror));
        EXPECT_TRUE(Errors().empty()) << (Errors().empty() ? "" : Errors()[0]);
        EXPECT_EQ(retrs(), first) << "the second run fetched again what had not changed";
        EXPECT_TRUE(SameTrees(tree, local));
    }
    DisplayOverallProgress.Set(true);
}

// With the encoding of server texts left at its default, a server that
// speaks UTF-8 gets a tree whose names lie beyond Latin 1 under its own
// names, and the walk finds them again.
class DefaultEncodingTest : public walk_test::WalkWindowTest {
protected:
    void SetUp() override
    {
        WalkWindowTest::SetUp();
        platform::UserDefaults::Domain(platform::kApplicationDomain).removeValue("PreferredEncoding");
        PreferredEncoding.Forget();
    }
};

TEST_F(DefaultEncodingTest, ATreeOfNamesBeyondLatin1IsUploadedAndDownloadedWhole)
{
    test_peers::VsftpdServer server(test_peers::FtpServerOptions{.anonymous = false, .localUser = true});
    server.set("utf8_filesystem", "YES");
    const fs::path fixture = test_support::MakeScratchFolder("fixture") / "tree";
    Write(fixture / "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", "nihongo");
    Write(fixture / "\xD0\xBF\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0" / "\xC3\x9Cn\xC3\xAF.txt", "inner");
    ASSERT_TRUE(server.start());
    ASSERT_NO_FATAL_FAILURE(ConnectToFtp(server));
    EXPECT_EQ(PreferredEncoding.Get(), 0x0201u);
    tw->local_files = {fixture};
    ASSERT_TRUE(Run(cmd_Put, {}, std::chrono::seconds(60)));
    EXPECT_TRUE(Errors().empty()) << (Errors().empty() ? "" : Errors()[0]);
    EXPECT_TRUE(SameTrees(fixture, root / "tree"));
    const fs::path into = test_support::MakeScratchFolder("into");
    tw->local_files = {into};
    ASSERT_TRUE(Run(cmd_Get, {"tree"}, std::chrono::seconds(60)));
    EXPECT_TRUE(Errors().empty()) << (Errors().empty() ? "" : Errors()[0]);
    EXPECT_TRUE(SameTrees(fixture, into / "tree"));
}

// A server whose listing of /top names items that lead out of the folder,
// hold a path or an address, or carry line breaks. Each has a real file
// where it leads on the server, so a command that named one would work. A
// line feed splits a listed name into two lines: both halves lead out here.
using HostileListingTest = walk_test::WalkWindowTest;

TEST_F(HostileListingTest, IsRefusedOverARealConnection)
{
    test_peers::ScriptedFtpServer server;
    server.setAccount("walker", "walk-pass");
    Write(server.root() / "x", "outside the folder");
    Write(server.root() / "a" / "b", "in another folder");
    Write(server.root() / "top" / "ok.txt", "ok");
    const std::string line = "-rw-r--r--   1 owner group        2 Jan 01  2024 ";
    const std::string folderLine = "drwxr-xr-x   2 owner group     4096 Jan 01  2024 ";
    server.setListing("/top", folderLine + ".\r\n" + folderLine + "..\r\n" + line + "../x\r\n" + line +
                                  "a/b\r\n" + folderLine + "../up\r\n" + line + "ftp://host/x\r\n" + line +
                                  "cr\rname\r\n" + line + "../lf\n/etc/lf\r\n" + line + "ok.txt\r\n");
    ASSERT_TRUE(server.start());
    ASSERT_NO_FATAL_FAILURE(ConnectToFtpAt(server.port(), "walker", "walk-pass", server.root()));
    const fs::path target = test_support::MakeScratchFolder("hostile") / "into";
    fs::create_directories(target);
    tw->local_files = {target};
    ASSERT_TRUE(Run(cmd_Get, {"top"}));

    std::vector<std::string> made;
    for (const auto& item : fs::recursive_directory_iterator(target.parent_path()))
        made.push_back(item.path().lexically_relative(target.parent_path()).string());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"into", "into/top", "into/top/ok.txt"}));
    for (const std::string& command : server.commands()) {
        SCOPED_TRACE(command);
        for (const char* part : {"..", "a/b", "host", "name", "up", "lf"}) EXPECT_EQ(command.find(part), std::string::npos);
    }
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("ErrorSheet -37 ", 0), 0u) << errors[0];
}

// Paths of 512 bytes or more do not fit the window's path fields: a walk
// or a recursive upload skips such an item (a folder with everything in
// it), names it in its error and sends nothing for it; the rest is done.
class LongPathTest : public walk_test::WalkWindowTest {
protected:
    // a.../b.../ok.txt fits; a.../b.../c.../deep.txt and a.../b.../f... do
    // not (603 and 523 bytes as the server shows them).
    void MakeLongTree(const fs::path& top)
    {
        Write(top / kA / kB / "ok.txt", "ok");
        Write(top / kA / kB / kC / "deep.txt", "deep");
        Write(top / kA / kB / kF, "long");
    }
    void Start()
    {
        server.setAccount("walker", "walk-pass");
        ASSERT_TRUE(server.start());
        ASSERT_NO_FATAL_FAILURE(ConnectToFtpAt(server.port(), "walker", "walk-pass", server.root()));
    }
    void ExpectNothingSentForTheLongPaths()
    {
        for (const std::string& command : server.commands()) {
            SCOPED_TRACE(command);
            EXPECT_EQ(command.find(kC), std::string::npos);
            EXPECT_EQ(command.find(kF), std::string::npos);
        }
        const auto errors = Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("ErrorSheet " + std::to_string(ENAMETOOLONG) + " ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find("/" + kA + "/" + kB + "/" + kC), std::string::npos) << errors[0];
    }

    const std::string kA = std::string(200, 'a');
    const std::string kB = std::string(200, 'b');
    const std::string kC = std::string(200, 'c');
    const std::string kF = std::string(120, 'f');
    test_peers::ScriptedFtpServer server;
};

TEST_F(LongPathTest, DownloadSkipsWhatDoesNotFit)
{
    MakeLongTree(server.root());
    ASSERT_NO_FATAL_FAILURE(Start());
    const fs::path into = test_support::MakeScratchFolder("long-into");
    tw->local_files = {into};
    ASSERT_TRUE(Run(cmd_Get, {kA}));
    EXPECT_EQ(walk_test::Items(into), (std::vector<std::string>{kA, kA + "/" + kB, kA + "/" + kB + "/ok.txt"}));
    ExpectNothingSentForTheLongPaths();
}

TEST_F(LongPathTest, DeleteSkipsWhatDoesNotFitAndKeepsItsFolders)
{
    MakeLongTree(server.root());
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(Run(cmd_Delete, {kA}));
    EXPECT_EQ(walk_test::Items(server.root()),
              (std::vector<std::string>{kA, kA + "/" + kB, kA + "/" + kB + "/" + kC,
                                        kA + "/" + kB + "/" + kC + "/deep.txt", kA + "/" + kB + "/" + kF}));
    ExpectNothingSentForTheLongPaths();
}

TEST_F(LongPathTest, UploadSkipsWhatDoesNotFit)
{
    const fs::path from = test_support::MakeScratchFolder("long-from");
    MakeLongTree(from);
    ASSERT_NO_FATAL_FAILURE(Start());
    for (bool counting : {false, true}) {
        SCOPED_TRACE(counting);
        DisplayOverallProgress.Set(counting);
        fs::remove_all(server.root() / kA);
        tw->local_files = {from / kA};
        ASSERT_TRUE(Run(cmd_Put, {}));
        EXPECT_EQ(walk_test::Items(server.root()),
                  (std::vector<std::string>{kA, kA + "/" + kB, kA + "/" + kB + "/ok.txt"}));
        ExpectNothingSentForTheLongPaths();
    }
}

}  // namespace
