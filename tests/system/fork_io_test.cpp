#include "system/fork_io.h"

#include "system/fork.h"

#include "core/error.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::WriteFile;
using Utilities::FileRef;

std::string RandomBytes(std::mt19937& random, size_t count)
{
    std::string bytes(count, '\0');
    for (char& byte : bytes) byte = char(random());
    return bytes;
}

class ForkIO : public ::testing::Test {
protected:
    void SetUp() override { mFolder = test_support::MakeScratchFolder(); }

    fs::path NewFile(const std::string& name, const std::string& bytes = {})
    {
        const fs::path path = mFolder / name;
        WriteFile(path, bytes);
        return path;
    }

    FSIORefNum Open(const fs::path& path, int8_t permission, bool resourceFork = false)
    {
        FSIORefNum refNum = 0;
        EXPECT_EQ(openFork(FileRef(path.string(), false), resourceFork, permission, refNum), 0);
        return refNum;
    }

    fs::path mFolder;
};

TEST(ForkBlocks, TransferBuffersAreWholeBlocksWithinTheirBounds)
{
    struct Case {
        uint32_t requested;
        int64_t limit;
        int64_t size;
    };
    const Case cases[] = {
        {1, 0, 4096},      {5000, 0, 5120}, {10000000, 0, 4194304}, {8192, 6000, 5632},
        {8192, 100, 0},    {4096, 0, 4096}, {4097, 0, 4608},        {8192, 8192, 8192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.requested << " limit " << c.limit);
        EXPECT_EQ(ioBufferSize(c.requested, c.limit), c.size);
    }
}

TEST_F(ForkIO, BufferedWriterGivesTheForkWholeBlocksUntilFlush)
{
    const fs::path path = NewFile("blocks.bin");
    std::mt19937 random(512);
    const std::string data = RandomBytes(random, 1030);
    const FSIORefNum refNum = Open(path, Utilities::fsWrPerm);
    char staging[kForkBlockSize];
    uint16_t fill = 0;

    uint64_t count = 1000;
    ASSERT_EQ(writeForkBuffered(refNum, fill, staging, count, data.data(), false), 0);
    EXPECT_EQ(count, 1000u);
    EXPECT_EQ(fill, 488u);
    EXPECT_EQ(fs::file_size(path), 512u);

    count = 30;
    ASSERT_EQ(writeForkBuffered(refNum, fill, staging, count, data.data() + 1000, true), 0);
    EXPECT_EQ(count, 30u);
    EXPECT_EQ(fill, 0u);
    ASSERT_EQ(closeFork(refNum), 0);
    EXPECT_EQ(ReadFile(path), data);
}

TEST_F(ForkIO, BufferedWriterKeepsStagedBytesThatDoNotFillABlock)
{
    const fs::path path = NewFile("staged.bin");
    const FSIORefNum refNum = Open(path, Utilities::fsWrPerm);
    char staging[kForkBlockSize];
    const std::string first(500, 'a');
    const std::string second(10, 'b');
    uint16_t fill = 0;
    uint64_t count = first.size();
    ASSERT_EQ(writeForkBuffered(refNum, fill, staging, count, first.data(), false), 0);
    count = second.size();
    ASSERT_EQ(writeForkBuffered(refNum, fill, staging, count, second.data(), false), 0);
    EXPECT_EQ(count, 10u);
    EXPECT_EQ(fill, 510u);
    EXPECT_EQ(fs::file_size(path), 0u);

    count = 0;
    ASSERT_EQ(writeForkBuffered(refNum, fill, staging, count, nullptr, true), 0);
    ASSERT_EQ(closeFork(refNum), 0);
    EXPECT_EQ(ReadFile(path), first + second);
}

TEST_F(ForkIO, BufferedWriterOverRandomChunksWritesTheFileExactly)
{
    std::mt19937 random(20240);
    const std::string data = RandomBytes(random, 10 * 1024 * 1024);
    const fs::path path = NewFile("copy.bin");
    const FSIORefNum refNum = Open(path, Utilities::fsWrPerm);
    char staging[kForkBlockSize];
    uint16_t fill = 0;
    size_t offset = 0;
    std::uniform_int_distribution<size_t> kind(0, 3);
    while (offset < data.size()) {
        // Tiny pieces, pieces around a block, and large uneven ones.
        size_t piece = 0;
        switch (kind(random)) {
        case 0: piece = std::uniform_int_distribution<size_t>(0, 10)(random); break;
        case 1: piece = std::uniform_int_distribution<size_t>(500, 530)(random); break;
        case 2: piece = std::uniform_int_distribution<size_t>(0, 5000)(random); break;
        default: piece = std::uniform_int_distribution<size_t>(60000, 200000)(random); break;
        }
        piece = std::min(piece, data.size() - offset);
        const bool last = offset + piece == data.size();
        uint64_t count = piece;
        ASSERT_EQ(writeForkBuffered(refNum, fill, staging, count, data.data() + offset, last), 0);
        ASSERT_EQ(count, piece);
        ASSERT_LT(fill, kForkBlockSize);
        offset += piece;
        if (!last) {
            ASSERT_EQ(fs::file_size(path) % kForkBlockSize, 0u);
        }
    }
    EXPECT_EQ(fill, 0u);
    ASSERT_EQ(closeFork(refNum), 0);
    EXPECT_TRUE(ReadFile(path) == data) << "the written file differs from its source";
}

TEST_F(ForkIO, StagedBytesSurviveAFailedWrite)
{
    const fs::path path = NewFile("retry.bin");
    const std::string data(700, 'x');
    char staging[kForkBlockSize];
    uint16_t fill = 0;

    const FSIORefNum readOnly = Open(path, Utilities::fsRdPerm);
    uint64_t count = 300;
    ASSERT_EQ(writeForkBuffered(readOnly, fill, staging, count, data.data(), false), 0);  // staged only
    count = 400;
    EXPECT_EQ(writeForkBuffered(readOnly, fill, staging, count, data.data() + 300, false), -61);
    EXPECT_EQ(count, 212u);  // what topped up the staged block
    EXPECT_EQ(fill, 512u);
    ASSERT_EQ(closeFork(readOnly), 0);

    const FSIORefNum writable = Open(path, Utilities::fsWrPerm);
    count = 188;
    ASSERT_EQ(writeForkBuffered(writable, fill, staging, count, data.data() + 512, true), 0);
    ASSERT_EQ(closeFork(writable), 0);
    EXPECT_EQ(ReadFile(path), data);
}

TEST_F(ForkIO, BlockReaderAsksForWholeBlocksUnlessExact)
{
    const fs::path path = NewFile("read.bin", std::string(3000, 'r'));
    struct Case {
        uint64_t asked;
        bool exact;
        uint64_t read;
    };
    const Case cases[] = {{1000, false, 512}, {512, false, 512}, {100, false, 100}, {1000, true, 1000},
                          {2000, false, 1536}};
    char buffer[3000];
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked << (c.exact ? " exact" : ""));
        const FSIORefNum refNum = Open(path, Utilities::fsRdPerm);
        uint64_t count = c.asked;
        EXPECT_EQ(readForkBlocks(refNum, count, buffer, c.exact), 0);
        EXPECT_EQ(count, c.read);
        ASSERT_EQ(closeFork(refNum), 0);
    }
}

TEST_F(ForkIO, ReadingPastTheEndReportsWhatWasRead)
{
    const fs::path path = NewFile("short.bin", "0123456789");
    const FSIORefNum refNum = Open(path, Utilities::fsRdPerm);
    char buffer[64];
    uint64_t count = 4;
    ASSERT_EQ(readFork(refNum, count, buffer), 0);
    EXPECT_FALSE(isForkAtEnd(refNum));
    count = 64;
    EXPECT_EQ(readFork(refNum, count, buffer), -39);
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    EXPECT_TRUE(isForkAtEnd(refNum));
    EXPECT_EQ(closeFork(refNum), 0);
    EXPECT_EQ(closeFork(refNum), -51);  // no longer open
}

TEST_F(ForkIO, PositionAndSizeFollowTheirModes)
{
    const fs::path path = NewFile("sized.bin", "abcdefghij");
    const FSIORefNum refNum = Open(path, Utilities::fsRdWrPerm);
    EXPECT_EQ(setForkPosition(refNum, fsFromLEOF, -3), 0);
    char byte = 0;
    uint64_t count = 1;
    ASSERT_EQ(readFork(refNum, count, &byte), 0);
    EXPECT_EQ(byte, 'h');
    EXPECT_EQ(setForkPosition(refNum, fsFromMark, -2), 0);
    count = 1;
    ASSERT_EQ(readFork(refNum, count, &byte), 0);
    EXPECT_EQ(byte, 'g');
    EXPECT_EQ(setForkPosition(refNum, fsFromStart, -1), -40);
    EXPECT_EQ(setForkPosition(refNum, fsFromStart, 11), -39);
    EXPECT_TRUE(isForkAtEnd(refNum));

    EXPECT_EQ(setForkSize(refNum, fsFromStart, 4), 0);  // the mark moves back to the new end
    int64_t size = 0;
    ASSERT_EQ(getForkSize(refNum, size), 0);
    EXPECT_EQ(size, 4);
    EXPECT_TRUE(isForkAtEnd(refNum));
    count = 2;
    ASSERT_EQ(writeFork(refNum, count, "XY"), 0);
    ASSERT_EQ(closeFork(refNum), 0);
    EXPECT_EQ(ReadFile(path), "abcdXY");
}

TEST_F(ForkIO, ResourceForkIsStoredWhenClosedAndSizedWithTheDataFork)
{
    const fs::path path = NewFile("both.bin", "data");
    const FSIORefNum refNum = Open(path, Utilities::fsWrPerm, true);
    uint64_t count = 9;
    ASSERT_EQ(writeFork(refNum, count, "resources"), 0);
    ASSERT_EQ(closeFork(refNum), 0);

    EXPECT_EQ(Utilities::ReadResourceFork(FileRef(path.string(), false)), "resources");
    uint64_t dataSize = 0, resourceSize = 0;
    ASSERT_EQ(getForkSizes(FileRef(path.string(), false), dataSize, resourceSize), 0);
    EXPECT_EQ(dataSize, 4u);
    EXPECT_EQ(resourceSize, 9u);
}

TEST_F(ForkIO, OpeningRefusesFoldersLinksAndWritesWithoutPermission)
{
    const fs::path file = NewFile("plain.txt", "text");
    fs::create_directory(mFolder / "folder");
    fs::create_symlink(file, mFolder / "link");
    FSIORefNum refNum = 0;
    EXPECT_EQ(openFork(FileRef((mFolder / "folder").string(), false), false, Utilities::fsRdPerm, refNum), -1302);
    EXPECT_NE(openFork(FileRef((mFolder / "link").string(), false), false, Utilities::fsRdPerm, refNum), 0);

    refNum = Open(file, Utilities::fsRdPerm);
    uint64_t count = 1;
    EXPECT_EQ(writeFork(refNum, count, "x"), -61);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(setForkSize(refNum, fsFromStart, 0), -61);
    EXPECT_EQ(closeFork(refNum), 0);
    EXPECT_EQ(ReadFile(file), "text");
}

// A reference names one item: when another file or a FIFO has taken its
// path, opening finds the item missing (fnfErr), reads nothing of the
// newcomer and never waits on the FIFO; the item itself opens for reading
// and for writing.
TEST_F(ForkIO, OpeningFindsOnlyTheItemTheReferenceNames)
{
    for (const int8_t permission : {Utilities::fsRdPerm, Utilities::fsRdWrPerm}) {
        SCOPED_TRACE(int(permission));
        const fs::path file = NewFile("named", "mine");
        const FileRef named(file.string(), false);
        FSIORefNum refNum = Open(file, permission);
        uint64_t count = 4;
        char bytes[4] = {};
        EXPECT_EQ(readFork(refNum, count, bytes), 0);
        EXPECT_EQ(std::string(bytes, count), "mine");
        EXPECT_EQ(closeFork(refNum), 0);

        WriteFile(mFolder / "other", "theirs");
        fs::rename(mFolder / "other", file);
        refNum = 0;
        EXPECT_EQ(openFork(named, false, permission, refNum), -43);
        EXPECT_EQ(refNum, 0);
        EXPECT_EQ(ReadFile(file), "theirs");

        fs::remove(file);
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        EXPECT_EQ(openFork(named, false, permission, refNum), -43);
        EXPECT_EQ(refNum, 0);
        fs::remove(file);
    }
}

TEST_F(ForkIO, SameFileContentsComparesEveryByte)
{
    std::mt19937 random(7);
    const std::string big = RandomBytes(random, 0x20000 + 1);
    std::string changedLast = big;
    changedLast.back() = char(changedLast.back() ^ 1);
    struct Case {
        std::string first;
        std::string second;
        bool same;
    };
    const Case cases[] = {
        {"", "", true}, {big, big, true}, {big, changedLast, false}, {"abc", "abcd", false}, {"abc", "abd", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const fs::path first = NewFile("first" + std::to_string(n), c.first);
        const fs::path second = NewFile("second" + std::to_string(n++), c.second);
        EXPECT_EQ(sameFileContents(FileRef(first.string(), false), FileRef(second.string(), false)), c.same);
    }
    const fs::path folder = mFolder / "a folder";
    fs::create_directory(folder);
    EXPECT_THROW(sameFileContents(FileRef(folder.string(), false), FileRef(folder.string(), false)), OSError);
}

}  // namespace
