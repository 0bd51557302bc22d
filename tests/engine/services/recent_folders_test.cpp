// The recent folders of each account: the account key, adding and removing
// folders with everything below them, and the file in the cache folder,
// judged by Python's plistlib and by plistutil.
#include "engine/services/recent_folders.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace test_support;

namespace {

std::vector<std::string> Sorted(std::vector<std::string> folders)
{
    std::sort(folders.begin(), folders.end());
    return folders;
}

// Each test starts with an empty table and a cache folder of its own.
class RecentFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* previous = std::getenv("XDG_CACHE_HOME");
        if (previous != nullptr) savedCacheHome = previous;
        cacheHome = MakeScratchFolder("cache") / "xdg-cache";
        ::setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
        fs::remove_all(cacheHome);
        LoadRecentFolders();
    }
    void TearDown() override
    {
        if (savedCacheHome) {
            ::setenv("XDG_CACHE_HOME", savedCacheHome->c_str(), 1);
        } else {
            ::unsetenv("XDG_CACHE_HOME");
        }
    }
    // What Python's plistlib reads of the file: "key=folder,folder" lines,
    // sorted; the file must be an XML property list.
    std::string ReadWithPlistlib() const
    {
        const fs::path script = cacheHome.parent_path() / "read.py";
        WriteFile(script, "import plistlib, sys\n"
                          "data = open(sys.argv[1], 'rb').read()\n"
                          "assert data.startswith(b'<?xml'), 'not XML'\n"
                          "table = plistlib.loads(data)\n"
                          "for key in sorted(table):\n"
                          "    assert isinstance(table[key], list)\n"
                          "    assert len(set(table[key])) == len(table[key]), 'duplicates'\n"
                          "    print(key + '=' + ','.join(sorted(table[key])))\n");
        const CommandResult result =
            RunCommand("python3 " + script.string() + " " + RecentFoldersFilePath().string() + " 2>&1");
        EXPECT_EQ(result.status, 0) << result.output;
        return result.output;
    }

    fs::path cacheHome;
    std::optional<std::string> savedCacheHome;
};

TEST_F(RecentFolders, AccountKeysIgnoreCaseAndAnonymousCountsAsNoUser)
{
    EXPECT_EQ(RecentFoldersKey("Example.COM", "Joe"), "joe@example.com");
    EXPECT_EQ(RecentFoldersKey("example.com", "anonymous"), "@example.com");
    EXPECT_EQ(RecentFoldersKey("example.com", ""), "@example.com");
    // Only the exact word: "Anonymous" is a user of its own.
    EXPECT_EQ(RecentFoldersKey("example.com", "Anonymous"), "anonymous@example.com");
    // Names arrive in the preferred encoding (Latin 1 by default) and keys
    // are Unicode, lower-cased beyond ASCII.
    EXPECT_EQ(RecentFoldersKey("H\xD4TE.example", "\xC9LODIE"), "élodie@hôte.example");

    AddRecentFolder("Example.com", "JOE", "/pub");
    EXPECT_EQ(RecentFoldersForKey("example.COM", "joe"), std::vector<std::string>{"/pub"});
    AddRecentFolder("example.com", "anonymous", "/anon");
    EXPECT_EQ(RecentFoldersForKey("example.com", ""), std::vector<std::string>{"/anon"});
    EXPECT_TRUE(RecentFoldersForKey("other.example", "joe").empty());
}

TEST_F(RecentFolders, RemovingAFolderTakesWhatLiesBelowItOnly)
{
    for (const char* folder : {"/a", "/a/b", "/a/b/c", "/a/bc", "/a/b/c/d", "/x"}) AddRecentFolder("h", "u", folder);
    AddRecentFolder("h", "u", "/a/b");  // once only
    AddRecentFolder("h", "other", "/a/b");
    RemoveRecentFolder("h", "u", "/a/b");
    EXPECT_EQ(Sorted(RecentFoldersForKey("h", "u")), (std::vector<std::string>{"/a", "/a/bc", "/x"}));
    EXPECT_EQ(RecentFoldersForKey("h", "other"), std::vector<std::string>{"/a/b"});
    RemoveRecentFolder("nobody", "u", "/a");  // no list: nothing happens

    ClearRecentFolders("H", "U");
    EXPECT_TRUE(RecentFoldersForKey("h", "u").empty());
    EXPECT_EQ(RecentFoldersForKey("h", "other"), std::vector<std::string>{"/a/b"});
}

TEST_F(RecentFolders, TheSavedFileReadsBackAndPassesOutsideReaders)
{
    AddRecentFolder("ftp.example.com", "Joe", "/home/joe");
    AddRecentFolder("ftp.example.com", "joe", "/home/joe");
    AddRecentFolder("ftp.example.com", "joe", "/home/joe/www");
    AddRecentFolder("ftp.example.com", "anonymous", "/pub");
    AddRecentFolder("vms.example.com", "user", "[USER.A]");
    AddRecentFolder("h", "u", "/a/b");
    AddRecentFolder("h", "u", "/a/bc");
    RemoveRecentFolder("h", "u", "/a/b");
    fs::remove_all(cacheHome);
    ASSERT_TRUE(SaveRecentFolders());

    // The missing cache folder was made, private to the user.
    struct stat status {};
    ASSERT_EQ(::stat((cacheHome / "ludra").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(RecentFoldersFilePath(), cacheHome / "ludra" / "RecentFolders.plist");

    EXPECT_EQ(ReadWithPlistlib(), "@ftp.example.com=/pub\n"
                                  "joe@ftp.example.com=/home/joe,/home/joe/www\n"
                                  "u@h=/a/bc\n"
                                  "user@vms.example.com=[USER.A]\n");
    const fs::path converted = cacheHome / "converted.plist";
    const CommandResult plistutil = RunCommand("plistutil -i " + RecentFoldersFilePath().string() + " -o " +
                                               converted.string() + " -f bin 2>&1");
    ASSERT_EQ(plistutil.status, 0) << "plistutil is needed: apt-get install libplist-utils\n" << plistutil.output;

    // A binary file reads as well as the XML one.
    fs::rename(converted, RecentFoldersFilePath());
    LoadRecentFolders();
    EXPECT_EQ(Sorted(RecentFoldersForKey("ftp.example.com", "joe")),
              (std::vector<std::string>{"/home/joe", "/home/joe/www"}));
    EXPECT_EQ(RecentFoldersForKey("vms.example.com", "user"), std::vector<std::string>{"[USER.A]"});
}

TEST_F(RecentFolders, DamagedFilesStartAnEmptyOrPartialTable)
{
    fs::create_directories(cacheHome / "ludra");
    const fs::path file = cacheHome / "ludra" / "RecentFolders.plist";
    for (const char* bytes : {"not a property list", "<?xml version=\"1.0\"?><plist><array/></plist>", ""}) {
        SCOPED_TRACE(bytes);
        AddRecentFolder("h", "u", "/left/over");
        WriteFile(file, bytes);
        LoadRecentFolders();
        EXPECT_TRUE(RecentFoldersForKey("h", "u").empty());
    }

    // Entries that are not arrays are skipped, and items that are not texts.
    WriteFile(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                    "<key>a@h</key><string>/not/an/array</string>"
                    "<key>b@h</key><array><string>/kept</string><integer>3</integer><dict/></array>"
                    "<key>c@h</key><dict><key>x</key><string>/y</string></dict>"
                    "<key>d@h</key><array><string>/d</string></array>"
                    "</dict></plist>");
    LoadRecentFolders();
    EXPECT_TRUE(RecentFoldersForKey("h", "a").empty());
    EXPECT_EQ(RecentFoldersForKey("h", "b"), std::vector<std::string>{"/kept"});
    EXPECT_TRUE(RecentFoldersForKey("h", "c").empty());
    EXPECT_EQ(RecentFoldersForKey("h", "d"), std::vector<std::string>{"/d"});

    // An unreadable file: the table starts empty.
    AddRecentFolder("h", "u", "/left/over");
    fs::remove(file);
    fs::create_directory(file);
    LoadRecentFolders();
    EXPECT_TRUE(RecentFoldersForKey("h", "u").empty());
    // A write that cannot replace a folder fails, and says so.
    AddRecentFolder("h", "u", "/new");
    EXPECT_FALSE(SaveRecentFolders());
    EXPECT_TRUE(fs::is_directory(file));
}

}  // namespace
