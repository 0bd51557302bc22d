/*
 * Writes a file's Finder info, reads it back through the extended attribute, and checks the
 * results for a file without any and for a missing file.
 */
#include "core/finder_info.h"

#include "support/test_home.h"

#include <gtest/gtest.h>

#include <sys/xattr.h>

namespace {

TEST(FinderInfo, IsWrittenAndReadBackThroughTheFilesAttribute)
{
    auto folder = test_support::MakeScratchFolder();
    auto file = folder / "document";
    test_support::WriteFile(file, "contents");

    FinderInfoBytes info;
    // Not zero, so the zeros expected below must come from the call.
    info.fill(0xEE);
    ASSERT_EQ(GetFileFinderInfo(file, info), 0);
    EXPECT_EQ(info, FinderInfoBytes{}) << "a file without Finder info reads as zeros";

    const FinderInfoBytes written = {'T', 'E', 'X', 'T', 'L', 'd', 'r', 'a', 0x01, 0x00, 0, 10, 0, 20, 0, 0};
    ASSERT_EQ(SetFileFinderInfo(file, written), 0);
    ASSERT_EQ(GetFileFinderInfo(file, info), 0);
    EXPECT_EQ(info, written);
    // With a size of 0, getxattr returns the attribute's length and copies nothing.
    EXPECT_EQ(getxattr(file.c_str(), kFinderInfoAttribute, nullptr, 0), 32) << "the attribute keeps its 32-byte layout";
}

TEST(FinderInfo, AMissingFileGivesFileNotFoundAndLeavesTheBytes)
{
    auto missing = test_support::MakeScratchFolder() / "missing";
    FinderInfoBytes info;
    info.fill(0x5A);
    EXPECT_EQ(GetFileFinderInfo(missing, info), -43);
    // Filled like info, to show that the failed read changed no byte.
    FinderInfoBytes untouched;
    untouched.fill(0x5A);
    EXPECT_EQ(info, untouched);
    EXPECT_EQ(SetFileFinderInfo(missing, info), -43);
}

}  // namespace
