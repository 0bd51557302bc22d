/*
 * Drives creation and deletion of numbered transfer folders through the real file system.
 * NewTransferFolder asks for a folder and returns its path, and the tests compare that path with
 * names built on ApplicationFolder, then delete and look at what is left on disk. The names handed
 * out depend on which folders already exist, so the tests share state on disk and TearDown has to
 * clear it. The last test also checks what the firewall queries report.
 */
#include "system/transfer_temporary_folder.h"

#include "system/firewall_state.h"

#include "platform/folders.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using Utilities::FileRef;

fs::path ApplicationFolder()
{
    return platform::RuntimeFolder() / "com.ludralabs.Ludra";
}

// A failed creation is recorded without stopping the test, and the caller then gets an empty path.
fs::path NewTransferFolder()
{
    std::optional<FileRef> folder;
    EXPECT_EQ(createTemporaryFolder(folder), 0);
    return folder ? fs::path(folder->GetPath()) : fs::path();
}

class TransferTemporaryFolder : public ::testing::Test {
protected:
    // Without this, a folder left by one test would push the next test's first folder to a
    // numbered name. Removing a folder that does not exist is not an error.
    void TearDown() override { fs::remove_all(ApplicationFolder()); }
};

TEST_F(TransferTemporaryFolder, EachTransferGetsAFreshFolder)
{
    const fs::path first = NewTransferFolder();
    const fs::path second = NewTransferFolder();
    EXPECT_EQ(first, ApplicationFolder() / "Ludra Temporary Folder");
    EXPECT_EQ(second, ApplicationFolder() / "Ludra Temporary Folder 1");

    deleteTemporaryFolder(FileRef(first.string(), false));
    EXPECT_FALSE(fs::exists(first));
    EXPECT_EQ(NewTransferFolder(), first);
}

TEST_F(TransferTemporaryFolder, InnerFolderGoesWithItsTransferFolderOnlyWhenThatIsEmpty)
{
    fs::path transfer;
    // The first call gets the unnumbered name, so the fourth ends in 3.
    for (int i = 0; i < 4; ++i) transfer = NewTransferFolder();
    ASSERT_EQ(transfer, ApplicationFolder() / "Ludra Temporary Folder 3");

    fs::create_directory(transfer / "inner");
    // Deleting the inner folder leaves its parent empty, so the parent goes too.
    deleteTemporaryFolder(FileRef((transfer / "inner").string(), false));
    EXPECT_FALSE(fs::exists(transfer));

    transfer = NewTransferFolder();
    fs::create_directory(transfer / "inner");
    test_support::WriteFile(transfer / "other.txt", "still here");
    deleteTemporaryFolder(FileRef((transfer / "inner").string(), false));
    EXPECT_FALSE(fs::exists(transfer / "inner"));
    EXPECT_TRUE(fs::exists(transfer / "other.txt"));
}

TEST_F(TransferTemporaryFolder, NothingElseIsEverDeleted)
{
    const fs::path elsewhere = test_support::MakeScratchFolder("elsewhere");
    // Same folder name, but outside the application folder: the name alone must not qualify it for
    // deletion.
    fs::create_directory(elsewhere / "Ludra Temporary Folder");
    fs::create_directory(elsewhere / "Ludra Temporary Folder" / "inner");
    deleteTemporaryFolder(FileRef((elsewhere / "Ludra Temporary Folder" / "inner").string(), false));
    EXPECT_TRUE(fs::exists(elsewhere / "Ludra Temporary Folder" / "inner"));

    const fs::path transfer = NewTransferFolder();
    test_support::WriteFile(transfer / "file.txt", "kept");
    deleteTemporaryFolder(FileRef(transfer.string(), false));  // not empty
    EXPECT_TRUE(fs::exists(transfer / "file.txt"));

    fs::create_directories(transfer / "inner" / "deeper");
    deleteTemporaryFolder(FileRef((transfer / "inner" / "deeper").string(), false));  // two levels down
    EXPECT_TRUE(fs::exists(transfer / "inner" / "deeper"));

    // Nor is a failed data connection ever put on a firewall this system
    // cannot read: the state is "open" and described as not known.
    EXPECT_EQ(GetFirewallState(), 0);
    EXPECT_EQ(GetFirewallStateNoThrow(), 0);
    EXPECT_STREQ(GetFirewallStateDescription(), "not known");
}

}  // namespace
