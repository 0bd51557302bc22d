#include "system/apple_double.h"
#include "system/fork.h"
#include "system/resource_file.h"

#include "core/error.h"
#include "support/resource_fork_builder.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

namespace fs = std::filesystem;
using namespace Utilities;
using test_support::MakeScratchFolder;
using test_support::ReadFile;
using test_support::WriteFile;

namespace {

int32_t StatusOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const OSError& error) {
        return error.GetCode();
    }
    return 0;
}

bool HasAttribute(const fs::path& file, const char* name)
{
    return ::getxattr(file.c_str(), name, nullptr, 0) >= 0;
}

std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

std::string ReadWholeFork(const FileRef& file, bool resourceFork)
{
    Fork fork(fsRdPerm, resourceFork, file);
    std::string bytes(static_cast<size_t>(fork.Size()), '\0');
    fork.Read(bytes.data(), bytes.size());
    return bytes;
}

class ForkTest : public ::testing::Test {
protected:
    void SetUp() override { mFolder = MakeScratchFolder(); }
    FileRef MakeFile(const std::string& name, const std::string& contents = "")
    {
        WriteFile(mFolder / name, contents);
        return FileRef((mFolder / name).string(), false);
    }
    fs::path mFolder;
};

TEST_F(ForkTest, TheDataForkIsTheFile)
{
    const FileRef file = MakeFile("data", "");
    {
        Fork fork(fsRdWrPerm, false, file);
        fork.Write("hello world");
        EXPECT_EQ(fork.Size(), 11);
        fork.SetSize(5);
        EXPECT_EQ(fork.Size(), 5);
    }
    EXPECT_EQ(ReadFile(mFolder / "data"), "hello");

    Fork fork(fsRdPerm, false, file);
    char bytes[8] = {};
    fork.Read(bytes, 3);
    EXPECT_EQ(std::string(bytes, 3), "hel");
    EXPECT_EQ(StatusOf([&] { fork.Read(bytes, 3); }), -39);
    EXPECT_EQ(StatusOf([&] { fork.Write("x"); }), -61);
}

TEST_F(ForkTest, ResourceForksRoundTripThroughTheAttributeOrTheSidecar)
{
    enum class Place { Nowhere, Attribute, Sidecar, EitherOne };
    struct Case {
        size_t size;
        Place place;
    };
    // ext4 refuses attribute values over about 4 KB, other file systems at
    // other sizes; the kernel refuses any over 64 KB.
    const Case cases[] = {{0, Place::Nowhere},
                          {100, Place::Attribute},
                          {3000, Place::Attribute},
                          {10000, Place::EitherOne},
                          {70000, Place::Sidecar}};
    const FileRef file = MakeFile("document", "data fork");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        {
            Fork fork(fsRdWrPerm, true, file);
            fork.SetSize(0);
            fork.Write(Pattern(c.size));
            fork.Close();
        }
        EXPECT_EQ(ReadWholeFork(file, true), Pattern(c.size));
        EXPECT_EQ(ResourceForkSize(file), c.size);
        const bool inAttribute = HasAttribute(mFolder / "document", kResourceForkAttribute);
        const bool inSidecar = fs::exists(mFolder / "._document");
        switch (c.place) {
        case Place::Nowhere: EXPECT_FALSE(inAttribute || inSidecar); break;
        case Place::Attribute: EXPECT_TRUE(inAttribute && !inSidecar); break;
        case Place::Sidecar: EXPECT_TRUE(inSidecar && !inAttribute); break;
        case Place::EitherOne: EXPECT_NE(inAttribute, inSidecar); break;
        }
        if (inSidecar) {
            EXPECT_TRUE(IsAppleDoubleFile((mFolder / "._document").string()));
        }
        EXPECT_EQ(ReadFile(mFolder / "document"), "data fork");
    }
    EXPECT_EQ(ReadWholeFork(MakeFile("plain"), true), "");
}

TEST_F(ForkTest, ASidecarMovesWithItsFileAndSomeoneElsesFileIsNeverReplaced)
{
    FileRef file = MakeFile("old name");
    WriteResourceFork(file, Pattern(20000));
    file.Rename("new name");
    EXPECT_FALSE(fs::exists(mFolder / "._old name"));
    EXPECT_EQ(ReadResourceFork(file), Pattern(20000));

    const FileRef other = MakeFile("notes");
    WriteFile(mFolder / "._notes", "my own file");
    EXPECT_EQ(ReadResourceFork(other), "");
    EXPECT_EQ(ResourceForkSize(other), 0u);
    EXPECT_EQ(StatusOf([&] { WriteResourceFork(other, Pattern(20000)); }), -48);
    EXPECT_EQ(ReadFile(mFolder / "._notes"), "my own file");
}

TEST_F(ForkTest, AppleDoubleReadingChecksEveryEntry)
{
    const std::string good = MakeAppleDouble(std::string(32, 'F'), "resources");
    EXPECT_EQ(ParseAppleDoubleResourceFork(good), "resources");
    std::string pastTheEnd = good;
    pastTheEnd[26 + 12 + 11] = 100;  // the fork entry's length: beyond the bytes
    EXPECT_FALSE(ParseAppleDoubleResourceFork(pastTheEnd).has_value());
    EXPECT_FALSE(ParseAppleDoubleResourceFork(good.substr(0, 40)).has_value());
    EXPECT_FALSE(ParseAppleDoubleResourceFork("not apple double at all").has_value());
}

TEST_F(ForkTest, FoldersHaveNoForks)
{
    fs::create_directory(mFolder / "folder");
    const FileRef folder((mFolder / "folder").string(), false);
    EXPECT_EQ(StatusOf([&] { Fork(fsRdPerm, false, folder); }), -1302);
    EXPECT_EQ(StatusOf([&] { Fork(fsRdPerm, true, folder); }), -1302);
    EXPECT_EQ(StatusOf([&] { ResourceForkSize(folder); }), -1302);
}

TEST_F(ForkTest, AResourceFileIsCurrentForItsScopeAndIsMadeOnlyWhereNoForkIs)
{
    constexpr uint32_t kPREF = 0x50524546;
    const FileRef withFork = MakeFile("with fork");
    const std::vector<uint8_t> fork = test_support::BuildResourceFork({{kPREF, 1, "value"}});
    WriteResourceFork(withFork, std::string_view(reinterpret_cast<const char*>(fork.data()), fork.size()));
    {
        ResourceFile opened(fsRdPerm, false, withFork);
        EXPECT_TRUE(FindResource(kPREF, 1, true));
        const FileRef bare = MakeFile("bare");
        EXPECT_EQ(StatusOf([&] { ResourceFile(fsRdPerm, false, bare); }), -39);
        {
            // The new empty map is current; the one before it is still on the chain.
            ResourceFile created(fsRdPerm, true, bare);
            EXPECT_FALSE(FindResource(kPREF, 1, true));
            EXPECT_TRUE(FindResource(kPREF, 1, false));
        }
        EXPECT_TRUE(FindResource(kPREF, 1, true));
        EXPECT_EQ(ReadResourceFork(bare).size(), EmptyResourceMap().size());
    }
    EXPECT_FALSE(FindResource(kPREF, 1, false));

    try {
        ResourceFile opened(fsRdPerm, false, withFork);
        throw std::runtime_error("leaves the scope");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(FindResource(kPREF, 1, false));

    const FileRef damaged = MakeFile("damaged");
    WriteResourceFork(damaged, "not a resource map");
    EXPECT_EQ(StatusOf([&] { ResourceFile(fsRdPerm, true, damaged); }), -199);
    EXPECT_EQ(ReadResourceFork(damaged), "not a resource map");
    EXPECT_FALSE(FindResource(kPREF, 1, false));
}

}  // namespace
