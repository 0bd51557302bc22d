#include "system/alias.h"
#include "system/alias_stream.h"

#include "core/error.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>

#include <filesystem>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;
using namespace Utilities;
using test_support::MakeScratchFolder;
using test_support::WriteFile;

namespace {

std::string LengthBytes(uint64_t length)
{
    std::string bytes;
    for (int shift = 56; shift >= 0; shift -= 8) bytes += static_cast<char>((length >> shift) & 0xFF);
    return bytes;
}

std::string NumberForm(uint64_t length, const std::string& text)
{
    return LengthBytes(length) + text;
}

TEST(AliasStream, NumbersAreALengthAndTheirDecimalDigits)
{
    struct Case {
        uint32_t value;
        std::string bytes;
    };
    const Case cases[] = {
        {0, NumberForm(1, "0")},
        {42, NumberForm(2, "42")},
        {4294967295u, NumberForm(10, "4294967295")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::ostringstream out;
        WriteLengthPrefixedUInt32(out, c.value);
        EXPECT_EQ(out.str(), c.bytes);
        std::istringstream in(c.bytes + "rest");
        uint32_t value = 1;
        ReadLengthPrefixedUInt32(in, value);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(c.bytes.size()));
    }

    std::istringstream empty(NumberForm(1, "0") + "next");
    EXPECT_TRUE(Alias(empty).IsEmpty());
    EXPECT_EQ(empty.tellg(), 9);
}

TEST(AliasStream, StoredLengthsAreCheckedBeforeAnythingIsTaken)
{
    enum class Failure { BadNumber, EndOfStream };
    struct Case {
        const char* label;
        std::string bytes;
        Failure failure;
    };
    const Case cases[] = {
        {"eleven digits", NumberForm(11, "00000000001"), Failure::BadNumber},
        {"huge length", NumberForm(uint64_t{1} << 62, "1"), Failure::BadNumber},
        {"letters", NumberForm(3, "12a"), Failure::BadNumber},
        {"above 32 bits", NumberForm(10, "4294967296"), Failure::BadNumber},
        {"leading blank", NumberForm(2, " 5"), Failure::BadNumber},
        {"empty text", NumberForm(0, ""), Failure::BadNumber},
        {"short length", std::string("\0\0\0", 3), Failure::EndOfStream},
        {"short text", NumberForm(3, "12"), Failure::EndOfStream},
        {"record longer than the stream", NumberForm(10, "4294967295") + "0123456789", Failure::EndOfStream},
        {"record one byte short", NumberForm(1, "5") + "abcd", Failure::EndOfStream},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::istringstream in(c.bytes);
        if (c.failure == Failure::BadNumber) {
            EXPECT_THROW(Alias{in}, boost::bad_lexical_cast);
        } else {
            try {
                Alias alias(in);
                ADD_FAILURE() << "read an alias";
            } catch (const OSError& error) {
                EXPECT_EQ(error.GetCode(), -39);
                EXPECT_TRUE(in.fail());
            }
        }
    }
}

class AliasTest : public ::testing::Test {
protected:
    void SetUp() override { mFolder = MakeScratchFolder(); }
    fs::path mFolder;
};

TEST_F(AliasTest, AliasesFindTheirItemAfterItMoves)
{
    struct Case {
        const char* label;
        std::function<fs::path(const fs::path& item)> change;  // gives the item's new place
    };
    const Case cases[] = {
        {"renamed", [](const fs::path& item) {
             fs::rename(item, item.parent_path() / "renamed.txt");
             return item.parent_path() / "renamed.txt";
         }},
        {"moved to a sibling folder", [](const fs::path& item) {
             const fs::path to = item.parent_path().parent_path() / "other" / "moved.txt";
             fs::create_directories(to.parent_path());
             fs::rename(item, to);
             return to;
         }},
        {"its folder renamed", [](const fs::path& item) {
             const fs::path folder = item.parent_path();
             fs::rename(folder, folder.parent_path() / "folder renamed");
             return folder.parent_path() / "folder renamed" / item.filename();
         }},
        {"moved deeper", [](const fs::path& item) {
             const fs::path to = item.parent_path() / "x" / "y" / "z" / "deep.txt";
             fs::create_directories(to.parent_path());
             fs::rename(item, to);
             return to;
         }},
        {"untouched", [](const fs::path& item) { return item; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path root = MakeScratchFolder(c.label);
        const fs::path item = root / "docs" / "report.txt";
        WriteFile(item, "report");
        const Alias alias(FileRef(item.string(), false));
        const fs::path now = c.change(item);
        std::optional<FileRef> resolved = alias.Resolve();
        ASSERT_TRUE(resolved.has_value());
        EXPECT_EQ(resolved->GetPath(), now.string());
    }
}

TEST_F(AliasTest, AGoneItemResolvesToNothingOrToItsReplacementOfTheSameKind)
{
    WriteFile(mFolder / "gone.txt", "");
    const Alias gone(FileRef((mFolder / "gone.txt").string(), false));
    fs::remove(mFolder / "gone.txt");
    EXPECT_FALSE(gone.Resolve().has_value());

    // A file saved by writing a new one in its place.
    WriteFile(mFolder / "saved.txt", "old");
    const Alias saved(FileRef((mFolder / "saved.txt").string(), false));
    fs::remove(mFolder / "saved.txt");
    WriteFile(mFolder / "saved.txt", "new");
    ASSERT_TRUE(saved.Resolve().has_value());
    EXPECT_EQ(saved.Resolve()->GetPath(), (mFolder / "saved.txt").string());

    // A folder whose place now holds a file is not found.
    fs::create_directory(mFolder / "place");
    const Alias folder(FileRef((mFolder / "place").string(), false));
    fs::remove(mFolder / "place");
    WriteFile(mFolder / "place", "");
    EXPECT_FALSE(folder.Resolve().has_value());

    EXPECT_FALSE(Alias(std::vector<uint8_t>{1, 2, 3}).Resolve().has_value());
}

TEST_F(AliasTest, AliasesAreEqualWhenTheyResolveAlike)
{
    WriteFile(mFolder / "item", "");
    WriteFile(mFolder / "deleted", "");
    const FileRef item((mFolder / "item").string(), false);
    const Alias first(item);
    const Alias deleted(FileRef((mFolder / "deleted").string(), false));
    fs::remove(mFolder / "deleted");
    const Alias later(item);

    EXPECT_TRUE(Alias() == Alias());
    EXPECT_TRUE(Alias() == deleted);
    EXPECT_TRUE(first == later);
    EXPECT_TRUE(first != Alias());
    EXPECT_TRUE(first != deleted);

    std::optional<Alias> original(first);
    const Alias copy = *original;
    original.reset();
    EXPECT_TRUE(copy.Resolve().has_value());
}

TEST_F(AliasTest, TheStreamFormRoundTrips)
{
    fs::create_directory(mFolder / "downloads");
    const Alias alias(FileRef((mFolder / "downloads").string(), false));
    std::stringstream stream;
    WriteAlias(stream, alias);
    WriteAlias(stream, Alias());
    const Alias read(stream);
    EXPECT_EQ(read.GetRecord(), alias.GetRecord());
    EXPECT_EQ(read.Resolve()->GetPath(), (mFolder / "downloads").string());
    EXPECT_TRUE(Alias(stream).IsEmpty());
    EXPECT_EQ(stream.peek(), std::char_traits<char>::eof());
}

TEST_F(AliasTest, FromFolderGivesTheStandardFolderOrTheEmptyAlias)
{
    const Alias desktop = Alias::FromFolder(kUserDomain, 0x6465736B /* 'desk' */, true);
    ASSERT_TRUE(desktop.Resolve().has_value());
    EXPECT_EQ(desktop.Resolve()->GetPath(), (fs::path(std::getenv("HOME")) / "Desktop").string());
    EXPECT_TRUE(Alias::FromFolder(kUserDomain, 0x7A7A7A7A /* 'zzzz' */, true).IsEmpty());
}

}  // namespace
