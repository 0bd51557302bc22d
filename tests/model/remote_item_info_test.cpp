#include "model/octal_permissions.h"
#include "model/remote_item_info.h"

#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>

#include <sstream>

namespace {

using boost::logic::indeterminate;

std::string Written(const RemoteItemInfo& info)
{
    std::ostringstream out;
    SizedTextWriter writer(out);
    info.Write(writer);
    return out.str();
}

RemoteItemInfo ReadBack(const std::string& bytes)
{
    std::istringstream in(bytes);
    SizedTextReader reader(in);
    return RemoteItemInfo(reader);
}

std::string Flag(char value)
{
    return std::string("\0\0\0\0\0\0\0\x01", 8) + value;
}

TEST(RemoteItemInfo, NothingKnownIsEightFalseFlags)
{
    std::string expected;
    for (int i = 0; i < 8; ++i) {
        expected += Flag('0');
    }
    EXPECT_EQ(Written(RemoteItemInfo()), expected);
    EXPECT_EQ(expected.size(), 72u);
}

TEST(RemoteItemInfo, EveryFactReadsBackAsWritten)
{
    RemoteItemInfo info;
    info.SetSize(123456789012ull);
    info.SetOwner("");
    info.SetGroup("staff");
    info.SetPermissions(0755);
    info.SetModificationTime(1700000000);
    info.SetIsFolder(true);

    const std::string bytes = Written(info);
    // The kinds end the record, each a known flag and its value.
    EXPECT_EQ(bytes.substr(bytes.size() - 6 * 9),
              Flag('1') + Flag('1') + Flag('1') + Flag('0') + Flag('1') + Flag('0'));

    const RemoteItemInfo back = ReadBack(bytes);
    EXPECT_EQ(back.GetSize(), info.GetSize());
    ASSERT_TRUE(back.GetOwner().has_value());  // an empty owner is still present
    EXPECT_EQ(*back.GetOwner(), "");
    EXPECT_EQ(back.GetGroup(), std::optional<std::string>("staff"));
    EXPECT_EQ(back.GetPermissions(), std::optional<uint16_t>(0755));
    EXPECT_EQ(back.GetModificationTime(), info.GetModificationTime());
    EXPECT_TRUE(bool(back.IsFolder()));
    EXPECT_TRUE(bool(!back.IsAlias()));
    EXPECT_TRUE(bool(!back.IsFile()));
    EXPECT_TRUE(indeterminate(ReadBack(Written(RemoteItemInfo())).IsFile()));
}

TEST(RemoteItemInfo, KindSettersExcludeTheOtherKindsUnlessGivenFalse)
{
    RemoteItemInfo info;
    info.SetIsFolder(indeterminate);
    EXPECT_TRUE(bool(!info.IsAlias()));
    EXPECT_TRUE(bool(!info.IsFile()));

    info.SetKindUnknown();
    info.SetIsFile(false);
    EXPECT_TRUE(indeterminate(info.IsFolder()));
    EXPECT_TRUE(indeterminate(info.IsAlias()));

    info.SetIsAlias(true);
    EXPECT_TRUE(bool(!info.IsFolder()));
    EXPECT_TRUE(bool(!info.IsFile()));

    info.SetPermissions(01777);
    EXPECT_EQ(info.GetPermissions(), std::optional<uint16_t>(0777));
}

TEST(RemoteItemInfo, DamagedRecordsConstructNothing)
{
    std::string bytes = Written(RemoteItemInfo());
    EXPECT_THROW(ReadBack(bytes.substr(0, 40)), std::runtime_error);
    bytes[8] = '2';  // a flag that is neither "0" nor "1"
    EXPECT_THROW(ReadBack(bytes), boost::bad_lexical_cast);
}

TEST(RemoteItemInfo, IconAndKindTextFollowTheKnownKind)
{
    RemoteItemInfo unknown;
    EXPECT_EQ(RemoteItemInfoKindText(unknown), "Unknown");
    const Utilities::Icon mystery = RemoteItemInfoIcon(unknown);
    EXPECT_TRUE(mystery.IsProgramImage());
    EXPECT_EQ(mystery.Name(), "mysteryitem");

    // Only the stream reader makes an alias whose other kinds are unknown:
    // the icon stays the unknown one, the kind text is the alias's.
    std::string bytes = Written(RemoteItemInfo());
    bytes.replace(6 * 9, 9, Flag('1') + Flag('1'));
    const RemoteItemInfo strangeAlias = ReadBack(bytes);
    EXPECT_EQ(RemoteItemInfoIcon(strangeAlias), mystery);
    EXPECT_EQ(RemoteItemInfoKindText(strangeAlias), "Alias");

    RemoteItemInfo folder;
    folder.SetIsFolder(true);
    RemoteItemInfo file;
    file.SetIsFile(true);
    EXPECT_NE(RemoteItemInfoIcon(folder), RemoteItemInfoIcon(file));
    EXPECT_NE(RemoteItemInfoKindText(folder), RemoteItemInfoKindText(file));

    RemoteItemInfo alias;
    alias.SetIsAlias(true);
    const Utilities::Icon badged = RemoteItemInfoIcon(alias);
    EXPECT_FALSE(badged.BadgeName().empty());
    EXPECT_EQ(RemoteItemInfoKindText(alias), "Alias");
}

TEST(OctalPermissions, AcceptOnlyThreeOctalDigitsWithAnOptionalLeadingZero)
{
    const std::pair<const char*, std::optional<uint16_t>> cases[] = {
        {"644", 0644},        {"0644", 0644},       {"755", 0755},        {"0755", 0755},
        {"000", 0},           {"777", 0777},        {"00644", std::nullopt}, {"64", std::nullopt},
        {"648", std::nullopt}, {" 644", std::nullopt}, {"+644", std::nullopt}, {"1644", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseOctalPermissions(text), expected);
    }
}

}  // namespace
