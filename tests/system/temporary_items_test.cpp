/*
 * Checks temporary files and folders that are made on demand and deleted with the object that owns
 * them. The fixture points TMPDIR at a scratch folder, so the expected location is known and
 * nothing lands in the real one. Get makes the item on first use, and the destructor removes it
 * unless Release was called. The tests follow the fallbacks as well: a short name when the long
 * one is refused, another folder when the first takes no entries, and an exception when the place
 * is unusable. TMPDIR and XDG_RUNTIME_DIR are state of the whole process, so each change has to be
 * undone.
 */
#include "system/temporary_items.h"

#include "core/error.h"
#include "platform/folders.h"
#include "support/headless_services.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::WriteFile;
using Utilities::FileRef;
using Utilities::TemporaryFile;
using Utilities::TemporaryFolder;

// The tail is a version 4 UUID in capitals: the third group starts with 4 and the fourth with 8,
// 9, A or B. Capture group 1 is the name the caller gave.
const std::regex kLongName("com\\.ludralabs\\.Ludra (.*) [0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");

// Makes a folder refuse new entries, even to root, for its lifetime.
class RefusingFolder {
public:
    explicit RefusingFolder(const fs::path& folder) : mFolder(folder)
    {
        // Permission bits don't stop root from writing, so root needs the immutable flag, while
        // other users can't set that flag and use the permissions instead.
        if (::geteuid() == 0) {
            SetImmutable(true);
        } else {
            fs::permissions(mFolder, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
        }
    }
    // The folder must accept changes again, or later cleanup could not remove what is in it.
    ~RefusingFolder()
    {
        if (::geteuid() == 0) {
            SetImmutable(false);
        } else {
            fs::permissions(mFolder, fs::perms::owner_all, fs::perm_options::replace);
        }
    }

private:
    // The ASSERT macros return from the function they are in, so they need one that returns void
    // and can't stand in the constructor or destructor. A failure here leaves this helper but does
    // not stop the test body.
    void SetImmutable(bool on)
    {
        const int descriptor = ::open(mFolder.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(descriptor, 0);
        int flags = 0;
        ASSERT_EQ(::ioctl(descriptor, FS_IOC_GETFLAGS, &flags), 0);
        // The current flags are read first and a single bit is changed, so the folder's other
        // attributes survive.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        EXPECT_EQ(::ioctl(descriptor, FS_IOC_SETFLAGS, &flags), 0);
        ::close(descriptor);
    }

    fs::path mFolder;
};

class TemporaryItems : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Failed attempts are written to the transcript, which the headless
        // text window takes in.
        test_support::InstallHeadlessServices();
        // The value is copied into a string because the pointer from getenv may no longer hold
        // after setenv.
        if (const char* given = std::getenv("TMPDIR")) mGivenTemporaryDirectory = given;
        mTemporaryDirectory = test_support::MakeScratchFolder("tmpdir");
        ::setenv("TMPDIR", mTemporaryDirectory.c_str(), 1);
        // The user ID is part of the folder name. SetUp does not create the folder, so tests can
        // put something else in its place first.
        mTemporaryFolder = mTemporaryDirectory / ("ludra-" + std::to_string(::geteuid()));
    }
    void TearDown() override
    {
        // The program's own temporary folder again, for the cases after.
        if (mGivenTemporaryDirectory) {
            ::setenv("TMPDIR", mGivenTemporaryDirectory->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }

    // Empty means that TMPDIR was not set at all, which TearDown restores by unsetting it rather
    // than by setting an empty value.
    std::optional<std::string> mGivenTemporaryDirectory;

    fs::path mTemporaryDirectory;
    fs::path mTemporaryFolder;  // 'temp'
};

TEST_F(TemporaryItems, EachObjectMakesItsOwnPrivateItemInItsFirstFolder)
{
    TemporaryFile first("Shortcuts", Utilities::kOnAppropriateDisk);
    // Both objects get the same name on purpose; the UUID is what keeps their paths apart.
    TemporaryFile second("Shortcuts", Utilities::kOnAppropriateDisk);
    const fs::path firstPath = first.Get().GetPath();
    const fs::path secondPath = second.Get().GetPath();
    EXPECT_NE(firstPath, secondPath);
    std::smatch match;
    const std::string name = firstPath.filename().string();
    ASSERT_TRUE(std::regex_match(name, match, kLongName)) << name;
    EXPECT_EQ(match[1], "Shortcuts");
    EXPECT_EQ(firstPath.parent_path(), mTemporaryFolder);
    EXPECT_TRUE(fs::is_regular_file(firstPath));
    // The mask leaves just the permission bits: 0600 for the file and 0700 for the folder around
    // it.
    EXPECT_EQ(fs::status(firstPath).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(mTemporaryFolder).permissions() & fs::perms::all, fs::perms::owner_all);

    TemporaryFolder folder("Droplet", Utilities::kOnAppropriateDisk);
    const fs::path folderPath = folder.Get().GetPath();
    // A temporary folder has a different first choice from a temporary file: the run-time folder
    // rather than the one under TMPDIR.
    EXPECT_EQ(folderPath.parent_path(), platform::RuntimeFolder());
    EXPECT_TRUE(fs::is_directory(folderPath));
}

// Without XDG_RUNTIME_DIR (a root shell, CI) and with /tmp as the temporary
// folder, the run-time folder (locks, sockets) is still not the folder of
// temporary items, which a tidy-up may empty.
TEST_F(TemporaryItems, WithoutARuntimeFolderTheTemporaryFolderIsStillApart)
{
    const char* given = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(given, nullptr) << "the test home names a run-time folder";
    // This copy must be made before the variable is unset, since the pointer refers to the
    // environment itself.
    const std::string runtime = given;
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", "/tmp", 1);
    // Both folders are looked up while XDG_RUNTIME_DIR is missing. It is put back before
    // RuntimeFolder is called again at the end, and TearDown takes care of TMPDIR.
    const fs::path temporary = Utilities::FindTemporaryItemsFolder(Utilities::kTemporaryFolderType, true).GetPath();
    const fs::path chewable = Utilities::FindTemporaryItemsFolder(Utilities::kChewableItemsFolderType, true).GetPath();
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    EXPECT_EQ(temporary, fs::path("/tmp") / ("ludra-" + std::to_string(::geteuid())));
    EXPECT_EQ(chewable.parent_path(), fs::path("/tmp"));
    EXPECT_NE(chewable, temporary);
    EXPECT_EQ(platform::RuntimeFolder().parent_path(), fs::path(runtime)) << "the test's own run-time folder again";
}

TEST_F(TemporaryItems, GetKeepsItsItemUntilItIsGone)
{
    TemporaryFile file("Keep", Utilities::kOnAppropriateDisk);
    const FileRef first = file.Get();
    EXPECT_TRUE(Utilities::SameFSRef(file.Get(), first));
    const std::string firstPath = first.GetPath();
    fs::remove(firstPath);
    // Get looks whether its item still exists. Once it is gone, a new one is made under a new
    // name.
    const std::string secondPath = file.Get().GetPath();
    EXPECT_NE(secondPath, firstPath);
    EXPECT_TRUE(fs::exists(secondPath));
}

TEST_F(TemporaryItems, DestroyingDeletesEverythingInsideButNothingALinkPointsTo)
{
    const fs::path outside = test_support::MakeScratchFolder("outside");
    WriteFile(outside / "precious.txt", "precious");
    fs::path root;
    {
        TemporaryFolder folder("Tree", Utilities::kOnAppropriateDisk);
        root = folder.Get().GetPath();
        fs::create_directories(root / "a" / "b" / "c");
        WriteFile(root / "a" / "b" / "c" / "deep.txt", "deep");
        WriteFile(root / "a" / "locked.txt", "locked");
        fs::permissions(root / "a" / "locked.txt", fs::perms::owner_read, fs::perm_options::replace);
        // Without write permission on "b" its contents can't be removed by an ordinary user, so
        // deletion has to open up the folder first.
        fs::permissions(root / "a" / "b", fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
        // One link leads to a folder and one to a file. The links themselves must go, without
        // descending into the first or touching the target of the second.
        fs::create_directory_symlink(outside, root / "a" / "link to outside");
        fs::create_symlink(outside / "precious.txt", root / "file link");
    }
    // The status is taken without following links, so even a dangling link left at this path would
    // count as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root)));
    EXPECT_EQ(ReadFile(outside / "precious.txt"), "precious");
}

TEST_F(TemporaryItems, ReleasedFileStaysWhereItIs)
{
    fs::path path;
    {
        TemporaryFile file("Moved", Utilities::kOnAppropriateDisk);
        path = file.Get().GetPath();
        file.Release();
    }
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(TemporaryItems, FileThatWillReplaceAnotherIsMadeBesideIt)
{
    const fs::path destination = test_support::MakeScratchFolder("destination") / "list.ludra";
    WriteFile(destination, "old");
    // Given a file instead of a disk constant, the object uses that file's folder. Being on the
    // same file system is what lets a rename replace the old file.
    TemporaryFile file("list.ludra", FileRef(destination.string(), false));
    EXPECT_EQ(fs::path(file.Get().GetPath()).parent_path(), destination.parent_path());
}

TEST_F(TemporaryItems, RefusedLongNameGetsTheShortNameInTheSameFolder)
{
    // The prefix takes 20 bytes, the name 240, the space 1 and the UUID 36: 297 in all, above the
    // 255 bytes Linux file systems commonly allow.
    TemporaryFile file(std::string(240, 'n'), Utilities::kOnAppropriateDisk);
    const fs::path path = file.Get().GetPath();
    EXPECT_EQ(path.parent_path(), mTemporaryFolder);
    const std::string name = path.filename().string();
    // An MD5 digest has 16 bytes, which Base64 writes as 24 characters ending in "==".
    EXPECT_EQ(name.size(), 24u);
    EXPECT_EQ(name.substr(22), "==");
    EXPECT_EQ(name.find('/'), std::string::npos);
}

TEST_F(TemporaryItems, ShortNameIsTheDigestOfTheLongName)
{
    // MD5("abc") is 900150983cd24fb0d6963f7d28e17f72, "kAFQmDzST7DWlj99KOF/cg==" in Base64.
    EXPECT_EQ(Utilities::TemporaryItemShortName("abc"), "kAFQmDzST7DWlj99KOF-cg==");
}

TEST_F(TemporaryItems, RefusingFolderPassesTheTurnToTheNextOne)
{
    fs::create_directory(mTemporaryFolder);
    fs::permissions(mTemporaryFolder, fs::perms::owner_all, fs::perm_options::replace);
    // The folder must already exist with its final permissions here, since neither could be
    // arranged once it refuses changes.
    RefusingFolder refusing(mTemporaryFolder);
    TemporaryFile file("Fallback", Utilities::kOnAppropriateDisk);
    EXPECT_EQ(fs::path(file.Get().GetPath()).parent_path(), platform::RuntimeFolder());
}

TEST_F(TemporaryItems, FolderThatIsNotOursEndsTheAttempts)
{
    WriteFile(mTemporaryFolder, "a file where the folder belongs");
    TemporaryFile file("Blocked", Utilities::kOnAppropriateDisk);
    // Unlike a folder that merely refuses entries, a wrong kind of item at the expected place ends
    // the search at once. The constructor succeeds and the error appears in Get, where the work is
    // done.
    EXPECT_THROW(file.Get(), OSError);
    EXPECT_EQ(ReadFile(mTemporaryFolder), "a file where the folder belongs");
}

TEST_F(TemporaryItems, DeletingNothingIsAParameterError)
{
    EXPECT_EQ(Utilities::DeleteObjectRecursively(nullptr), -50);
}

}  // namespace
