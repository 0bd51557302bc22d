// The path rules of each family of server types, as tables of cases: joins,
// relative paths, expansion, comparison, VMS directory names, and the
// refusal of results that do not fit the engine's path buffers.
#include "engine/services/server_paths.h"
#include "engine/window/transfer_window.h"
#include "support/engine/engine_window_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using test_support::EngineWindowTest;

namespace {

struct JoinCase {
    const char* folder;
    const char* name;
    uint32_t type;
    const char* expected;
};

TEST(ServerPaths, JoinPathFollowsEachFamily)
{
    const JoinCase cases[] = {
        {"/home/u", "docs", 1, "/home/u/docs"},
        {"/home/u/", "docs", 1, "/home/u/docs"},
        {"/home/u", "/etc/x", 1, "/etc/x"},
        {"", "docs", 1, "docs"},
        {"/pub", "x", 14, "/pub/x"},
        {"[USER.A]", "F.TXT;1", 2, "[USER.A]F.TXT;1"},
        {"[USER.A]", "[.B]F.TXT", 2, "[USER.A.B]F.TXT"},
        {"[A.B]", "X.TXT", 2, "[A.B]X.TXT"},
        {"C:\\web", "index.htm", 10, "C:\\web/index.htm"},
        {"C:\\web\\", "index.htm", 10, "C:\\web\\index.htm"},
        {"C:/x", "D:\\y", 10, "D:\\y"},
        {"C:/x", "\\y", 10, "\\y"},
        {"C:/x/", "y", 10, "C:/x/y"},
        {"/users/a", "c:/temp", 11, "c:/temp"},
        {"/users/a", "\\x", 11, "/users/a/\\x"},
        {"/users/a", "/x", 11, "/x"},
        {"MVS.DATA", "/X", 15, "MVS.DATA//X"},
        {"A", "c:/x", 15, "A/c:/x"},
        {"", "x", 0, "x"},
        {"/a", "/b", 0, "/a//b"},
        {"/a", "/b", 99, "/a//b"},
        {"/a", "c:x", 1, "/a/c:x"},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " + " + c.name + " on type " + std::to_string(c.type));
        EXPECT_EQ(JoinPath(c.folder, c.name, c.type), c.expected);
        char buffer[kServerPathBufferSize];
        EXPECT_STREQ(JoinPathC(c.folder, c.name, c.type, buffer), c.expected);
    }
}

TEST(ServerPaths, JoinSubfolderPathUsesBracketsOnVMSOnly)
{
    const JoinCase cases[] = {
        {"[A]", "B", 2, "[A.B]"},
        {"[A.B]", "C", 2, "[A.B.C]"},
        {"/x", "B", 2, "/x/B"},
        {"", "B", 2, "/B"},
        {"/x", "B", 1, "/x/B"},
        {"/x/", "B", 1, "/x/B"},
        {"C:\\d", "B", 10, "C:\\d/B"},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " + " + c.name + " on type " + std::to_string(c.type));
        EXPECT_EQ(JoinSubfolderPath(c.folder, c.name, c.type), c.expected);
    }
}

TEST(ServerPaths, PathHasPrefixStopsAtASeparator)
{
    struct Case {
        const char* prefix;
        const char* path;
        bool expected;
    } const cases[] = {
        {"/home/u", "/home/u", true},    {"/home/u", "/home/u/x", true}, {"/home/u", "/home/user", false},
        {"/home/u/", "/home/u/x", true}, {"/", "/etc", true},            {"", "/etc", false},
        {"", "", false},                 {"/home/u/x", "/home/u", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prefix) + " of " + c.path);
        EXPECT_EQ(PathHasPrefix(c.prefix, c.path, '/'), c.expected);
    }
    EXPECT_TRUE(PathHasPrefix("C:\\a", "C:\\a\\b", '\\'));
    EXPECT_FALSE(PathHasPrefix("C:\\a", "C:\\ab", '\\'));
}

TEST(ServerPaths, SamePathIgnoresOneTrailingSeparatorWhereTheTypeHasOne)
{
    struct Case {
        uint32_t type;
        const char* a;
        const char* b;
        bool expected;
    } const cases[] = {
        {1, "/a/b/", "/a/b", true},     {1, "/a/b//", "/a/b/", false}, {1, "/", "", true},
        {1, "/a", "/b", false},         {14, "/a/", "/a", true},       {0, "/a/", "/a", true},
        {11, "/a/", "/a", true},        {10, "C:\\d/", "C:\\d", true}, {10, "C:\\d\\", "C:\\d/", true},
        {10, "C:\\d", "C:\\e", false},  {2, "[A]", "[a]", false},      {2, "[A]", "[A]", true},
        {4, "X/", "X", false},          {15, "A.B", "A.B", true},      {1, "/a/b", "/A/B", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + ": " + c.a + " vs " + c.b);
        EXPECT_EQ(SamePathForServerType(c.type, c.a, c.b), c.expected);
    }
}

TEST(ServerPaths, VMSDirectoryNameTurnsDirectoryFilesIntoRelativeFolders)
{
    const std::pair<const char*, const char*> cases[] = {
        {"DATA.DIR", "[.DATA]"}, {"logs.Dir", "[.logs]"}, {".DIR", ".DIR"},
        {"X.DIR;1", "X.DIR;1"},  {"X.TXT", "X.TXT"},      {"A.dir", "[.A]"},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(VMSDirectoryName(name), expected);
    }
    EXPECT_EQ(VMSListedDirectoryFileName("DATA"), "DATA.DIR;1");
}

TEST(ServerPaths, ResultsThatDoNotFitABufferAreRefusedNotCut)
{
    const std::string folder = "/" + std::string(400, 'f');
    const std::string name(110, 'n');  // joined: 512 bytes, one past the limit
    char buffer[kServerPathBufferSize];
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_THROW(JoinPathC(folder.c_str(), name.c_str(), 1, buffer), ServerPathError);
    EXPECT_EQ(buffer[0], 'z') << "a refused join leaves the buffer alone";
    // One byte shorter fits exactly, with its terminator.
    const std::string shorter(109, 'n');
    EXPECT_EQ(std::strlen(JoinPathC(folder.c_str(), shorter.c_str(), 1, buffer)), 511u);
    // The string form has no bound.
    EXPECT_EQ(JoinPath(folder, name, 1).size(), 512u);
    EXPECT_THROW(CopyServerPath(std::string(4096, 'a'), buffer, sizeof buffer), ServerPathError);
}

TEST(ServerPaths, AVMSJoinOfAnEmptyFolderWithABracketedNameIsAnError)
{
    EXPECT_THROW(JoinPath("", "[.B]F.TXT", 2), ServerPathError);
    char buffer[kServerPathBufferSize];
    EXPECT_THROW(JoinPathC("", "[.B]F.TXT", 2, buffer), ServerPathError);
    EXPECT_EQ(JoinPath("", "F.TXT", 2), "F.TXT");
    try {
        JoinPath("", "[.B]", 2);
    } catch (const ServerPathError& error) {
        EXPECT_NE(std::string(error.what()).find("[.B]"), std::string::npos) << error.what();
    }
}

// The operations that read the window's home and current folders and its
// server type (from the record's cache: the window has no connection).
class WindowPaths : public EngineWindowTest {
protected:
    WindowPaths() : EngineWindowTest(false) {}
    void Use(uint32_t type, const char* home, const char* work)
    {
        tw->server_type = int32_t(type);
        SetTextField(tw->home_dir, home);
        SetTextField(tw->work_dir, work);
        tw->work_dir_valid = true;
    }
};

TEST_F(WindowPaths, PathRelativeToHomeOnAUnixServer)
{
    Use(1, "/home/u", "/pub");
    struct Case {
        const char* path;
        bool asFolder;
        const char* expected;
    } const cases[] = {
        {"/home/u/docs", false, "docs"},     {"/home/u/docs", true, "docs/"}, {"/home/u", false, ""},
        {"/home/u", true, ""},               {"/home/u/", false, ""},         {"/home/user2", false, "/home/user2"},
        {"/home/user2", true, "/home/user2/"}, {"/var", false, "/var"},      {"/home/u/a/b/", true, "a/b/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.asFolder ? " as folder" : ""));
        EXPECT_EQ(PathRelativeToHome(tw, c.path, c.asFolder), c.expected);
    }
    char buffer[kServerPathBufferSize];
    EXPECT_STREQ(PathRelativeToHomeC(tw, "/home/u/docs", buffer), "docs");

    Use(1, "/", "/");
    EXPECT_EQ(PathRelativeToHome(tw, "/etc", false), "etc");
}

TEST_F(WindowPaths, PathRelativeToHomeOnOtherFamilies)
{
    Use(10, "C:/inetpub", "C:/inetpub");
    EXPECT_EQ(PathRelativeToHome(tw, "C:/inetpub/wwwroot", false), "wwwroot");
    EXPECT_EQ(PathRelativeToHome(tw, "C:/inetpub\\wwwroot", false), "wwwroot");
    EXPECT_EQ(PathRelativeToHome(tw, "C:/inetpubs", false), "C:/inetpubs");
    for (uint32_t type : {2u, 4u, 15u}) {
        SCOPED_TRACE(type);
        Use(type, "[USER]", "[USER.A]");
        EXPECT_EQ(PathRelativeToHome(tw, "[USER]X", true), "[USER]X");
        EXPECT_EQ(ExpandPathForServer(tw, "X", true), "X");
        EXPECT_EQ(ExpandPathForServer(tw, "X", false), "X");
    }
}

TEST_F(WindowPaths, ExpandPathForServerOnSlashAndBackslashServers)
{
    Use(1, "/home/u", "/pub");
    EXPECT_EQ(ExpandPathForServer(tw, "x", false), "/pub/x");
    EXPECT_EQ(ExpandPathForServer(tw, "x", true), "/home/u/x");
    EXPECT_EQ(ExpandPathForServer(tw, "/etc", true), "/etc");
    EXPECT_EQ(ExpandPathForServer(tw, "/etc", false), "/etc");

    Use(1, "SYS:USER", "SYS:USER");
    EXPECT_EQ(ExpandPathForServer(tw, "SYS:USER/x", true), "SYS:USER/x");
    EXPECT_EQ(ExpandPathForServer(tw, "x", true), "SYS:USER/x");

    Use(10, "C:/inetpub", "C:/inetpub/wwwroot");
    EXPECT_EQ(ExpandPathForServer(tw, "C:/inetpub/wwwroot", true), "C:/inetpub/wwwroot");
    EXPECT_EQ(ExpandPathForServer(tw, "C:/other", true), "C:/other");
    EXPECT_EQ(ExpandPathForServer(tw, "wwwroot", true), "C:/inetpub/wwwroot");
    EXPECT_EQ(ExpandPathForServer(tw, "x", false), "C:/inetpub/wwwroot/x");
    EXPECT_EQ(ExpandPathForServer(tw, "\\share", true), "\\share");

    char buffer[kServerPathBufferSize];
    Use(1, "/home/u", "/pub");
    EXPECT_STREQ(ExpandPathForServerC(tw, "x", true, buffer), "/home/u/x");
    const std::string tooLong(505, 'x');  // "/home/u/" makes it 513
    EXPECT_THROW(ExpandPathForServerC(tw, tooLong.c_str(), true, buffer), ServerPathError);
}

TEST_F(WindowPaths, PathsEqualExpandsFromTheCurrentOrTheHomeFolder)
{
    Use(1, "/home/u", "/pub");
    EXPECT_TRUE(PathsEqualForServer(tw, "x", "/pub/x/"));
    EXPECT_FALSE(PathsEqualForServer(tw, "x", "/home/u/x"));
    EXPECT_TRUE(PathsEqualExpandedForServer(tw, "x", "/home/u/x"));
    EXPECT_TRUE(PathsEqualExpandedForServer(tw, "", "/home/u"));
    EXPECT_FALSE(PathsEqualExpandedForServer(tw, "x", "/pub/x"));
    // The engine's glue answers the same.
    EXPECT_TRUE(PathsEqual(tw, "x", "/pub/x/"));
    EXPECT_TRUE(PathsEqualExpanded(tw, "x", "/home/u/x"));

    Use(2, "[USER]", "[USER.A]");
    EXPECT_TRUE(PathsEqualForServer(tw, "[USER.A]", "[USER.A]"));
    EXPECT_FALSE(PathsEqualForServer(tw, "[USER.A]", "[user.a]"));
    EXPECT_EQ(GetTransferWindowGlue().JoinSubfolderPath(tw, "[USER]", "A"), "[USER.A]");
}

}  // namespace
