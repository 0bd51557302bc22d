#include "system/local_files.h"

#include "system/fork_io.h"
#include "system/fork.h"
#include "platform/xattr.h"

#include "support/test_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::WriteFile;
using Utilities::FileRef;

constexpr OSType kType = 0x54455854;     // 'TEXT'
constexpr OSType kCreator = 0x4C645261;  // 'LdRa'
constexpr int64_t kMacToUnixSeconds = 2082844800;

class LocalFiles : public ::testing::Test {
protected:
    void SetUp() override { mFolder = test_support::MakeScratchFolder(); }

    FileRef Folder() const { return FileRef(mFolder.string(), false); }
    FileRef At(const std::string& name) const { return FileRef((mFolder / name).string(), false); }

    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(mFolder)) names.insert(entry.path().filename().string());
        return names;
    }

    static void WriteThroughFork(const FileRef& file, const std::string& bytes)
    {
        FSIORefNum refNum = 0;
        ASSERT_EQ(openFork(file, false, Utilities::fsWrPerm, refNum), 0);
        uint64_t count = bytes.size();
        ASSERT_EQ(writeFork(refNum, count, bytes.data()), 0);
        ASSERT_EQ(closeFork(refNum), 0);
    }

    fs::path mFolder;
};

TEST_F(LocalFiles, CreatingWithoutReplaceTakesTheNextFreeName)
{
    WriteFile(mFolder / "data.bin", "old");
    std::optional<FileRef> file;
    ASSERT_EQ(createFileWithTypeCreator(Folder(), "data.bin", kCreator, kType, false, file), 0);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetName(), "data 1.bin");
    EXPECT_EQ(ReadFile(mFolder / "data.bin"), "old");
    OSType type = 0, creator = 0;
    ASSERT_EQ(getItemTypeAndCreator(*file, type, creator), 0);
    EXPECT_EQ(type, kType);
    EXPECT_EQ(creator, kCreator);
}

TEST_F(LocalFiles, ReplacingKeepsTheOldFileUntilTheNewOneIsFinished)
{
    WriteFile(mFolder / "data.bin", "old contents");
    std::optional<FileRef> file;
    ASSERT_EQ(createFileWithTypeCreator(Folder(), "data.bin", kCreator, kType, true, file), 0);
    ASSERT_TRUE(file);
    EXPECT_FALSE(sameFSRef(*file, At("data.bin")));
    WriteThroughFork(*file, "new contents");
    EXPECT_EQ(ReadFile(mFolder / "data.bin"), "old contents");  // while the transfer runs

    ASSERT_EQ(finishReplacingFile(*file), 0);
    EXPECT_EQ(ReadFile(mFolder / "data.bin"), "new contents");
    EXPECT_EQ(file->GetName(), "data.bin");
    EXPECT_EQ(Names(), (std::set<std::string>{"data.bin"}));
    OSType type = 0, creator = 0;
    ASSERT_EQ(getItemTypeAndCreator(At("data.bin"), type, creator), 0);
    EXPECT_EQ(type, kType);
    EXPECT_EQ(finishReplacingFile(*file), 0);  // nothing left to do
}

TEST_F(LocalFiles, AbandonedReplacementLeavesTheOldFileAlone)
{
    WriteFile(mFolder / "data.bin", "old contents");
    std::optional<FileRef> file;
    ASSERT_EQ(createFileWithTypeCreator(Folder(), "data.bin", kCreator, kType, true, file), 0);
    WriteThroughFork(*file, "half");
    ASSERT_EQ(abandonReplacingFile(*file), 0);
    EXPECT_EQ(ReadFile(mFolder / "data.bin"), "old contents");
    EXPECT_EQ(Names(), (std::set<std::string>{"data.bin"}));

    // Abandoning is only for replacements: a file made without one stays.
    std::optional<FileRef> plain;
    ASSERT_EQ(createFileWithTypeCreator(Folder(), "plain.bin", kCreator, kType, true, plain), 0);
    EXPECT_EQ(abandonReplacingFile(*plain), 0);
    EXPECT_TRUE(fs::exists(mFolder / "plain.bin"));
}

TEST_F(LocalFiles, ReplacementsACrashLeftBehindAreRemovedAtTheNextStart)
{
    WriteFile(mFolder / "data.bin", "old contents");
    WriteFile(mFolder / ".ludra-replacing-notours", "someone else's");
    // A process that made a replacement and died before finishing it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::optional<FileRef> file;
        const OSErr status = createFileWithTypeCreator(Folder(), "data.bin", kCreator, kType, true, file);
        ::_exit(status == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(Names().size(), 3u) << "the dead process's replacing file is there";

    // A replacement of a process that still runs stays: it may still be
    // written. The next start is a new process, started a second later than
    // the stale file was made (start times count whole seconds).
    std::optional<FileRef> ours;
    ASSERT_EQ(createFileWithTypeCreator(Folder(), "data.bin", kCreator, kType, true, ours), 0);
    ::sleep(1);
    const pid_t next = ::fork();
    ASSERT_GE(next, 0);
    if (next == 0) {
        removeStaleReplacingFiles();
        ::_exit(0);
    }
    ASSERT_EQ(::waitpid(next, &status, 0), next);
    std::set<std::string> expected = {"data.bin", ".ludra-replacing-notours", ours->GetName()};
    EXPECT_EQ(Names(), expected);
    EXPECT_EQ(ReadFile(mFolder / "data.bin"), "old contents");
    ASSERT_EQ(abandonReplacingFile(*ours), 0);
}

TEST_F(LocalFiles, PendingReplacementsAreBounded)
{
    WriteFile(mFolder / "data.bin", "old");
    std::vector<FileRef> made;
    OSErr status = 0;
    while (made.size() < 1000) {
        std::optional<FileRef> file;
        status = createFileWithTypeCreator(Folder(), "data.bin", kCreator, kType, true, file);
        if (status != 0) break;
        made.push_back(*file);
    }
    EXPECT_EQ(status, -108) << "callers that never finish cannot make the list grow for ever";
    EXPECT_EQ(made.size(), 256u);

    // Entries whose file has gone make room.
    fs::remove(made.front().GetPath());
    std::optional<FileRef> file;
    ASSERT_EQ(createFileWithTypeCreator(Folder(), "data.bin", kCreator, kType, true, file), 0);
    made.push_back(*file);
    for (size_t i = 1; i < made.size(); ++i) ASSERT_EQ(abandonReplacingFile(made[i]), 0);
    EXPECT_EQ(Names(), (std::set<std::string>{"data.bin"}));
}

TEST_F(LocalFiles, ReplacingAFolderRemovesItOnlyWhenEmpty)
{
    fs::create_directory(mFolder / "empty");
    fs::create_directory(mFolder / "full");
    WriteFile(mFolder / "full" / "keep.txt", "keep");

    std::optional<FileRef> file;
    ASSERT_EQ(createFileWithTypeCreator(Folder(), "empty", kCreator, kType, true, file), 0);
    EXPECT_TRUE(fs::is_regular_file(mFolder / "empty"));
    EXPECT_EQ(finishReplacingFile(*file), 0);

    std::optional<FileRef> none;
    EXPECT_EQ(createFileWithTypeCreator(Folder(), "full", kCreator, kType, true, none), -47);
    EXPECT_EQ(createFolder(Folder(), "full", none, true), -47);
    EXPECT_FALSE(none);
    EXPECT_EQ(ReadFile(mFolder / "full" / "keep.txt"), "keep");
    EXPECT_EQ(Names(), (std::set<std::string>{"empty", "full"}));
}

TEST_F(LocalFiles, CreatingFoldersFollowsTheSameNameRules)
{
    fs::create_directory(mFolder / "Untitled folder");
    std::optional<FileRef> folder;
    ASSERT_EQ(createFolder(Folder(), "Untitled folder", folder, false), 0);
    EXPECT_EQ(folder->GetName(), "Untitled folder 1");
    ASSERT_EQ(createFolder(Folder(), "Untitled folder", folder, true), 0);
    EXPECT_EQ(folder->GetName(), "Untitled folder");
    EXPECT_TRUE(fs::is_directory(mFolder / "Untitled folder"));
}

TEST_F(LocalFiles, NamesThatAreNotNamesAreRefused)
{
    struct Case {
        std::string name;
        OSErr status;
    };
    const Case cases[] = {
        {"caf\xE9", -8757}, {"a/b", -37}, {"", -37}, {"..", -37}, {std::string(256, 'n'), -37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<FileRef> item;
        EXPECT_EQ(createFileWithTypeCreator(Folder(), c.name.c_str(), kCreator, kType, false, item), c.status);
        EXPECT_EQ(createFolder(Folder(), c.name.c_str(), item, false), c.status);
        EXPECT_FALSE(item);
    }
    EXPECT_TRUE(Names().empty());
}

TEST_F(LocalFiles, LookUpsTellFoldersFromEverythingElse)
{
    WriteFile(mFolder / "file", "");
    fs::create_directory(mFolder / "folder");
    fs::create_directory_symlink(mFolder / "folder", mFolder / "link to folder");
    struct Case {
        const char* name;
        bool isSubfolder;
        bool isFile;
    };
    const Case cases[] = {
        {"file", false, true}, {"folder", true, false}, {"link to folder", false, true}, {"missing", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<FileRef> found;
        EXPECT_EQ(findSubfolder(Folder(), c.name, &found), c.isSubfolder);
        EXPECT_EQ(findFile(Folder(), c.name, nullptr), c.isFile);
        if (c.isSubfolder) {
            EXPECT_TRUE(found && sameFSRef(*found, At(c.name)));
        }
    }

    std::optional<FileRef> result;
    ASSERT_EQ(itemOrParentIfFolder(At("file"), result), 0);
    EXPECT_TRUE(sameFSRef(*result, At("file")));
    ASSERT_EQ(itemOrParentIfFolder(At("folder"), result), 0);
    EXPECT_TRUE(sameFSRef(*result, Folder()));
}

// One reading of a file must tell what the separate look-ups tell, for
// every kind of item a folder can hold under a name.
TEST_F(LocalFiles, OneReadingOfAFileAgreesWithTheSeparateLookUps)
{
    WriteFile(mFolder / "plain", "12345");
    WriteFile(mFolder / "typed", "abc");
    At("typed").SetCreatorAndType(kCreator, kType);
    WriteFile(mFolder / "unknown codes", "");
    At("unknown codes").SetCreatorAndType(0x3F3F3F3F, 0x3F3F3F3F);  // '????'
    ASSERT_EQ(setItemDates(At("plain"), kMacToUnixSeconds + 1000000000), 0);
    fs::create_directory(mFolder / "folder");
    fs::create_directory_symlink(mFolder / "folder", mFolder / "link to folder");
    fs::create_symlink(mFolder / "gone", mFolder / "dangling");
    const char* names[] = {"plain", "typed", "unknown codes", "folder", "link to folder", "dangling",
                           "missing", "", ".", "..", "folder/../plain", "\xFF"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::optional<LocalFileFacts> facts = readLocalFileFacts(mFolder.string(), name);
        std::optional<FileRef> file;
        ASSERT_EQ(facts.has_value(), findFile(Folder(), name, &file));
        if (!facts) continue;
        OSType type = 1, creator = 1;
        ASSERT_EQ(getItemTypeAndCreator(*file, type, creator), 0);
        EXPECT_EQ(facts->fileType, type);
        EXPECT_EQ(facts->creator, creator);
        EXPECT_EQ(facts->contentModTime, getContentModTime(*file));
        EXPECT_EQ(facts->dataLength, file->GetCatalogInfo().dataLength);
    }
    const std::optional<LocalFileFacts> typed = readLocalFileFacts(mFolder.string(), "typed");
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->fileType, kType);
    EXPECT_EQ(typed->dataLength, 3u);
    EXPECT_EQ(readLocalFileFacts(mFolder.string(), "plain")->contentModTime, kMacToUnixSeconds + 1000000000);
}

TEST_F(LocalFiles, NamesReadBackInEveryForm)
{
    WriteFile(mFolder / "x.txt", "");
    const FileRef item = At("x.txt");
    char name[kItemNameBufferSize];
    ASSERT_EQ(getItemName(item, name), 0);
    EXPECT_STREQ(name, "x.txt");
    unsigned char counted[256];
    ASSERT_EQ(getItemNamePascal(item, counted), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(counted + 1), counted[0]), "x.txt");
    EXPECT_EQ(describeFSRef(item), "<FSRef x.txt>");
    EXPECT_FALSE(isCopyProtected(item));

    fs::remove(mFolder / "x.txt");
    EXPECT_EQ(describeFSRef(item), "<FSRef \xC2\xABUnknown\xC2\xBB>");
    EXPECT_EQ(getItemName(item, name), -43);
    EXPECT_STREQ(name, "x.txt");  // untouched
}

TEST_F(LocalFiles, DatesCountSecondsSince1904)
{
    WriteFile(mFolder / "dated", "");
    const FileRef item = At("dated");
    ASSERT_EQ(setItemDates(item, 0), 0);
    EXPECT_EQ(getContentModTime(item), 0);
    ASSERT_EQ(setItemDates(item, kMacToUnixSeconds + 1000000000), 0);
    EXPECT_EQ(getContentModTime(item), kMacToUnixSeconds + 1000000000);

    ASSERT_EQ(touchItem(item), 0);  // now: long after 2001
    EXPECT_GT(getContentModTime(item), kMacToUnixSeconds + 1000000000);
    ASSERT_EQ(setItemDates(Folder(), 0), 0);
    ASSERT_EQ(touchParentFolder(item), 0);
    EXPECT_GT(getContentModTime(Folder()), kMacToUnixSeconds);

    fs::remove(mFolder / "dated");
    EXPECT_EQ(getContentModTime(item), -43);
    EXPECT_EQ(touchItem(item), -43);
}

TEST_F(LocalFiles, CommentsLiveInTheDesktopsAttribute)
{
    WriteFile(mFolder / "noted", "");
    const FileRef item = At("noted");
    char comment[kFinderCommentBufferSize];
    ASSERT_EQ(getFinderComment(item, comment), 0);
    EXPECT_STREQ(comment, "");

    ASSERT_EQ(setFinderComment(item, "caf\xC3\xA9 notes"), 0);
    std::string stored;
    ASSERT_EQ(platform::ReadExtendedAttribute(item.GetPath(), kCommentAttribute, stored), 0);
    EXPECT_EQ(stored, "caf\xC3\xA9 notes");
    ASSERT_EQ(getFinderComment(item, comment), 0);
    EXPECT_STREQ(comment, "caf\xC3\xA9 notes");

    // 254 bytes, then a two-byte character that does not fit in 255.
    const std::string longComment = std::string(254, 'c') + "\xC3\xA9" + "tail";
    ASSERT_EQ(setFinderComment(item, longComment.c_str()), 0);
    ASSERT_EQ(getFinderComment(item, comment), 0);
    EXPECT_EQ(std::string(comment), std::string(254, 'c'));

    ASSERT_EQ(setFinderComment(item, ""), 0);
    EXPECT_EQ(platform::ReadExtendedAttribute(item.GetPath(), kCommentAttribute, stored), ENODATA);
    EXPECT_EQ(setFinderComment(item, ""), 0);
}

TEST_F(LocalFiles, TrashTakesALinkNotWhatItPointsTo)
{
    const fs::path outside = test_support::MakeScratchFolder("outside") / "precious.txt";
    WriteFile(outside, "precious");
    fs::create_symlink(outside, mFolder / "link");
    ASSERT_EQ(moveToTrash(At("link")), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(mFolder / "link")));
    EXPECT_EQ(ReadFile(outside), "precious");

    WriteFile(mFolder / "gone.txt", "bye");
    ASSERT_EQ(moveToTrash(At("gone.txt")), 0);
    EXPECT_FALSE(fs::exists(mFolder / "gone.txt"));
}

TEST_F(LocalFiles, FinderChoresSucceedQuietly)
{
    WriteFile(mFolder / "flushed", "bytes");
    const FileRef item = At("flushed");
    EXPECT_EQ(flushVolumeOf(item), 0);
    EXPECT_EQ(flushVolumeOf(Folder()), 0);
    EXPECT_EQ(forceFinderUpdate(item), 0);
    fs::remove(mFolder / "flushed");
    EXPECT_EQ(flushVolumeOf(item), -43);
}

}  // namespace
