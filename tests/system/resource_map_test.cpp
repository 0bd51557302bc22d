/*
 * Checks the reading of classic resource forks from raw bytes, files and extended attributes, and
 * the lookup through a chain of open ones. Parse turns bytes into a map or refuses them, and find
 * then returns the bytes for a type and ID. ScopedResourceFile puts a map on the chain for its
 * lifetime, and FindResource and ReadResourceBytes search that chain. The order in which those
 * objects are made and destroyed decides which file is current.
 */
#include "system/resource_map.h"

#include "support/resource_fork_builder.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <sys/xattr.h>

namespace {

using namespace Utilities;
using test_support::BuildResourceFork;

constexpr uint32_t kPREF = 0x50524546;
constexpr uint32_t kDPRF = 0x44505246;

std::string Text(std::span<const uint8_t> bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

TEST(ResourceMap, FindsEachResourceByTypeAndID)
{
    auto map = ResourceMap::Parse(BuildResourceFork({{kPREF, 128, "first"}, {kPREF, -1, "negative id"},
                                                     {kDPRF, 128, "defaults"}, {kDPRF, 5, ""}}));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->count(), 4u);
    EXPECT_EQ(Text(*map->find(kPREF, 128)), "first");
    EXPECT_EQ(Text(*map->find(kPREF, -1)), "negative id");
    EXPECT_EQ(Text(*map->find(kDPRF, 128)), "defaults");
    // An empty resource is found and has size zero, which differs from a missing one, where find
    // returns nothing.
    EXPECT_EQ(map->find(kDPRF, 5)->size(), 0u);
    EXPECT_FALSE(map->find(kPREF, 5));
    EXPECT_FALSE(map->find(0x54455854, 128));
    EXPECT_TRUE(ResourceMap::Parse(BuildResourceFork({})));
}

TEST(ResourceMap, RefusesForksWhoseOffsetsOrLengthsRunPastTheBytes)
{
    const auto good = BuildResourceFork({{kPREF, 1, "0123456789"}});
    // Every prefix is refused: some offset or length points past its end.
    for (size_t length = 0; length < good.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(ResourceMap::Parse(std::vector<uint8_t>(good.begin(), good.begin() + length)));
    }
    auto tooLong = good;
    // This is the low byte of a big-endian length, raised from 10 to 127.
    tooLong[256 + 3] = 0x7F;  // the resource's length field claims far more than the data holds
    EXPECT_FALSE(ResourceMap::Parse(tooLong));
    EXPECT_FALSE(ResourceMap::Parse(std::vector<uint8_t>(300, 0xFF)));
}

TEST(ResourceMap, ReadsForksKeptAsAFileOrAnExtendedAttribute)
{
    auto folder = test_support::MakeScratchFolder();
    auto fork = BuildResourceFork({{kPREF, 7, "from the fork"}});
    test_support::WriteFile(folder / "fork", std::string(fork.begin(), fork.end()));
    auto fromFile = ResourceMap::FromFile(folder / "fork");
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(Text(*fromFile->find(kPREF, 7)), "from the fork");

    test_support::WriteFile(folder / "document", "data fork");
    ASSERT_EQ(setxattr((folder / "document").c_str(), kResourceForkAttribute, fork.data(), fork.size(), 0), 0);
    auto fromAttribute = ResourceMap::FromExtendedAttribute(folder / "document");
    ASSERT_TRUE(fromAttribute);
    EXPECT_EQ(Text(*fromAttribute->find(kPREF, 7)), "from the fork");

    EXPECT_FALSE(ResourceMap::FromFile(folder / "missing"));
    // This file holds fork bytes as ordinary contents and has no attribute, so the two sources are
    // not mixed up.
    EXPECT_FALSE(ResourceMap::FromExtendedAttribute(folder / "fork"));
}

TEST(ResourceChain, CurrentFileOnlyOrTheWholeChainFromTheCurrentFile)
{
    EXPECT_FALSE(FindResource(kDPRF, 110, false)) << "nothing is open";
    ScopedResourceFile defaults(*ResourceMap::Parse(BuildResourceFork({{kDPRF, 110, "old default"}, {kPREF, 1, "a"}})));
    {
        // The newest object is the current file. Leaving this block removes it and makes the
        // earlier one current again.
        ScopedResourceFile user(*ResourceMap::Parse(BuildResourceFork({{kPREF, 1, "b"}})));
        EXPECT_EQ(Text(*FindResource(kPREF, 1, true)), "b");
        // A true third argument limits the search to the current file; false goes on to the files
        // opened before it.
        EXPECT_FALSE(FindResource(kDPRF, 110, true));
        EXPECT_EQ(Text(*FindResource(kDPRF, 110, false)), "old default");

        uint8_t bytes[3] = {9, 9, 9};
        EXPECT_TRUE(ReadResourceBytes(kDPRF, 110, 4, false, bytes, 3));
        EXPECT_EQ(std::string(bytes, bytes + 3), "def");
        // "old default" has 11 bytes, so 3 bytes from offset 8 end exactly at its end, while
        // offset 9 would need a twelfth.
        EXPECT_TRUE(ReadResourceBytes(kDPRF, 110, 8, false, bytes, 3));
        EXPECT_FALSE(ReadResourceBytes(kDPRF, 110, 9, false, bytes, 3)) << "one byte short";
        // Added in 64 bits, this offset plus 3 wraps round to 2, so a plain comparison of the sum
        // with the size would let it through.
        EXPECT_FALSE(ReadResourceBytes(kDPRF, 110, ~uint64_t{0}, false, bytes, 3));
    }
    EXPECT_EQ(Text(*FindResource(kPREF, 1, true)), "a") << "the earlier file is current again";
}

}  // namespace
