/*
 * Pins down how the platform value classes behave: number conversion, equality and hashing, UTF-8
 * checks, reference counts, builders, URLs, UUIDs and dates. Many tests hold a local table that
 * one loop runs under SCOPED_TRACE, so a failure names its row and a new case usually needs only a
 * new row. Values come from static factories that return counted holders, and refused input gives
 * an empty holder that tests as false. The tests build their own values and depend on no order
 * among themselves.
 */
#include "platform/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <regex>

using namespace platform;

namespace {

// Rows are filled by position, so the field order must match the tables. Each expected field has
// the width of the accessor it is compared with; a constant that does not fit, such as 300 for
// int8, is a narrowing error at compile time.
struct Conversion {
    const char* name;
    NumberRef number;
    int8_t int8;
    int16_t int16;
    int32_t int32;
    int64_t int64;
    double real;
};

TEST(Number, ConvertsAsCDoes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 65536 is 0x10000, so its low 8 and 16 bits are zero while 32 bits hold it whole; 4294967295
    // has 32 one bits, which read as -1 up to int32. 300 is 0x12C and loses its high part when
    // made as SInt8, leaving 0x2C, so even toInt64 gives 44.
    const Conversion cases[] = {
        // Integers to narrower integers keep the low bits.
        {"SInt64 -1", Number::CreateInt64(-1), -1, -1, -1, -1, -1.0},
        {"SInt64 65536", Number::CreateInt64(65536), 0, 0, 65536, 65536, 65536.0},
        {"SInt64 4294967295", Number::CreateInt64(4294967295LL), -1, -1, -1, 4294967295LL, 4294967295.0},
        {"SInt64 minimum", Number::CreateInt64(INT64_MIN), 0, 0, 0, INT64_MIN, -9223372036854775808.0},
        {"made SInt8 from 300", Number::Create(NumberType::SInt8, 300), 44, 44, 44, 44, 44.0},
        {"SInt16 -32768", Number::Create(NumberType::SInt16, -32768), 0, -32768, -32768, -32768, -32768.0},
        // Reals truncate toward zero and saturate at each type's range.
        {"Float64 -2.7", Number::CreateDouble(-2.7), -2, -2, -2, -2, -2.7},
        {"Float64 0.5", Number::CreateDouble(0.5), 0, 0, 0, 0, 0.5},
        {"Float64 1e20", Number::CreateDouble(1e20), INT8_MAX, INT16_MAX, INT32_MAX, INT64_MAX, 1e20},
        {"Float64 -1e20", Number::CreateDouble(-1e20), INT8_MIN, INT16_MIN, INT32_MIN, INT64_MIN, -1e20},
        {"Float64 NaN", Number::CreateDouble(nan), 0, 0, 0, 0, nan},
        {"Float32 0.1", Number::CreateReal(NumberType::Float32, 0.1), 0, 0, 0, 0, static_cast<double>(0.1f)},
        {"made SInt32 from 2.9", Number::CreateReal(NumberType::SInt32, 2.9), 2, 2, 2, 2, 2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.number->toInt8(), c.int8);
        EXPECT_EQ(c.number->toInt16(), c.int16);
        EXPECT_EQ(c.number->toInt32(), c.int32);
        EXPECT_EQ(c.number->toInt64(), c.int64);
        // NaN compares unequal to itself, so EXPECT_EQ would fail on a correct result.
        if (std::isnan(c.real)) {
            EXPECT_TRUE(std::isnan(c.number->toDouble()));
        } else {
            // The match is exact on purpose: 0.1 held as Float32 must come back as the widened
            // float, not as the double 0.1.
            EXPECT_EQ(c.number->toDouble(), c.real);
        }
    }
}

TEST(Number, KeepsTheTypeItWasMadeWith)
{
    EXPECT_EQ(Number::Create(NumberType::SInt16, 5)->type(), NumberType::SInt16);
    EXPECT_EQ(Number::CreateReal(NumberType::SInt32, 2.9)->type(), NumberType::SInt32);
    // The requested type decides, not the argument: an integer 3 made as Float64 is real, and 2.9
    // made as SInt32 is not.
    EXPECT_EQ(Number::Create(NumberType::Float64, 3)->type(), NumberType::Float64);
    EXPECT_TRUE(Number::Create(NumberType::Float64, 3)->isReal());
    EXPECT_FALSE(Number::CreateInt32(3)->isReal());
}

TEST(Equal, ComparesNumbersByValueAcrossTypes)
{
    struct Case {
        const char* name;
        ValueRef a;
        ValueRef b;
        bool equal;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 2^53+1 has no exact double, so comparing after a conversion to double would round it to 2^53
    // and wrongly call the two equal. NaN equals NaN here, unlike in C, and a boolean never
    // matches the number 1.
    const Case cases[] = {
        {"1 and 1.0", Number::CreateInt32(1), Number::CreateDouble(1.0), true},
        {"SInt8 and SInt64", Number::Create(NumberType::SInt8, -5), Number::CreateInt64(-5), true},
        {"2^53+1 and 2^53 as a real", Number::CreateInt64((1LL << 53) + 1), Number::CreateDouble(9007199254740992.0),
         false},
        {"0.1 as float and as double", Number::CreateReal(NumberType::Float32, 0.1), Number::CreateDouble(0.1), false},
        {"NaN and NaN", Number::CreateDouble(nan), Number::CreateDouble(nan), true},
        {"1 and true", Number::CreateInt32(1), Boolean::True(), false},
        {"two empty holders", nullptr, nullptr, true},
        {"an empty holder and a value", nullptr, MakeInt(0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Equal(c.a, c.b), c.equal);
        // Equal values must hash alike. Two empty holders are equal too but have nothing to
        // dereference, hence the test of c.a; unequal rows go unchecked because hashes may
        // collide.
        if (c.equal && c.a) {
            EXPECT_EQ(Hash(*c.a), Hash(*c.b));
        }
    }
}

TEST(Equal, ComparesContainersDeeply)
{
    // Each call builds a new tree, so equality cannot come from comparing pointers. The data is
    // given its length of 2 because its first byte is NUL and would end a C string at once.
    auto make = [](int64_t last) {
        return Dictionary::Create({{"list", Array::Create({MakeString("a"), MakeInt(last)})},
                                   {"flag", MakeBool(true)},
                                   {"data", Data::Create(std::string_view("\0\1", 2))}});
    };
    EXPECT_TRUE(Equal(make(2), make(2)));
    EXPECT_EQ(Hash(*make(2)), Hash(*make(2)));
    EXPECT_FALSE(Equal(make(2), make(3)));
    EXPECT_FALSE(Equal(ValueRef(make(2)), ValueRef(Array::Create())));
    // Size and value agree and only the key differs, so the keys must be compared as well.
    EXPECT_FALSE(Equal(Dictionary::Create({{"a", MakeInt(1)}}), Dictionary::Create({{"b", MakeInt(1)}})));
}

TEST(String, RefusesBytesThatAreNotUtf8)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool valid;
        size_t utf16Length;
    };
    // Lengths count UTF-16 units: F0 9F 8E 89 is U+1F389, above U+FFFF, and takes a surrogate
    // pair. Among the refused rows, ED A0 80 would decode to U+D800 and F4 90 80 80 to U+110000.
    // The length in a refused row is not read.
    const Case cases[] = {
        {"empty", "", true, 0},
        {"ASCII", "abc", true, 3},
        {"two-byte", "\xC3\xA9", true, 1},
        {"three-byte", "\xE6\x97\xA5\xE6\x9C\xAC", true, 2},
        {"four-byte counts two units", "\xF0\x9F\x8E\x89", true, 2},
        {"embedded NUL", std::string("a\0b", 3), true, 3},
        {"lone continuation byte", "\x80", false, 0},
        {"overlong NUL", "\xC0\x80", false, 0},
        {"UTF-16 surrogate", "\xED\xA0\x80", false, 0},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false, 0},
        {"truncated sequence", "\xE6\x97", false, 0},
        {"Latin-1 byte", "caf\xE9", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StringRef string = String::Create(c.bytes);
        // This tests the holder, not the text: the empty string is valid and must give a holder
        // that is set.
        ASSERT_EQ(bool(string), c.valid);
        if (string) {
            EXPECT_EQ(string->utf8(), c.bytes);
            EXPECT_EQ(string->utf16Length(), c.utf16Length);
        }
    }
}

TEST(Holders, ShareOneObjectAndCastWithoutLeaking)
{
    ArrayRef array = Array::Create({MakeInt(1)});
    EXPECT_EQ(array->retainCount(), 1);
    {
        ValueRef copy = array;
        EXPECT_EQ(array->retainCount(), 2);
        // The failed cast gives an empty holder and must leave the count at 2; a reference kept
        // here would show in the next line.
        EXPECT_FALSE(As<Dictionary>(copy));
        EXPECT_EQ(array->retainCount(), 2);
        // A cast that succeeds shares the same object and adds a reference of its own, the third.
        // Leaving the block drops copy and cast together, back to 1.
        ArrayRef cast = As<Array>(copy);
        EXPECT_EQ(cast.get(), array.get());
        EXPECT_EQ(array->retainCount(), 3);
    }
    EXPECT_EQ(array->retainCount(), 1);
    // Casting an empty holder gives another empty one.
    EXPECT_FALSE(As<String>(ValueRef()));
}

TEST(Holders, KindNamesArePlatformNames)
{
    const std::pair<ValueRef, const char*> cases[] = {
        {MakeString("x"), "CFString"},
        {MakeInt(1), "CFNumber"},
        {MakeBool(false), "CFBoolean"},
        {Data::Create(std::string_view()), "CFData"},
        {Date::Create(0), "CFDate"},
        {Array::Create(), "CFArray"},
        {Dictionary::Create(), "CFDictionary"},
        {Url::Create("ftp://host/"), "CFURL"},
        {Uuid::CreateRandom(), "CFUUID"},
    };
    for (const auto& [value, name] : cases) {
        SCOPED_TRACE(name);
        // Stops before the dereference below if a factory, such as the one for URLs, refused its
        // input.
        ASSERT_TRUE(value);
        EXPECT_STREQ(value->kindName(), name);
    }
}

TEST(Builders, MakeNewValuesAndLeaveTheOriginalAlone)
{
    DictionaryRef original = Dictionary::Create({{"keep", MakeInt(1)}, {"drop", MakeInt(2)}});
    DictionaryBuilder builder(original);
    // Setting a key to nullptr removes it, so the result holds "keep" and "add" but no "drop".
    builder.set("add", MakeString("new")).set("drop", nullptr);
    DictionaryRef changed = builder.build();

    EXPECT_EQ(original->size(), 2u);
    EXPECT_TRUE(original->contains("drop"));
    EXPECT_TRUE(Equal(ValueRef(changed), ValueRef(Dictionary::Create({{"keep", MakeInt(1)},
                                                                      {"add", MakeString("new")}}))));

    // Removing index 1 takes out the 2 and leaves two items; index 9 is then out of range and is
    // ignored.
    ArrayRef items = ArrayBuilder(Array::Create({MakeInt(1), MakeInt(2), MakeInt(3)})).removeAt(1).removeAt(9).build();
    EXPECT_TRUE(Equal(ValueRef(items), ValueRef(Array::Create({MakeInt(1), MakeInt(3)}))));
}

TEST(Url, FileUrlsEncodeAndDecodeLocalPaths)
{
    struct Case {
        const char* path;
        bool isFolder;
        const char* text;
        const char* pathBack;
    };
    // Besides the space and the non-ASCII bytes, the characters %, ?, # and ; are escaped, so a
    // name containing them is not read as an escape, query or fragment. A folder's text ends in a
    // slash that the path back drops, except for the root, whose one slash stays.
    const Case cases[] = {
        {"/tmp/plain.txt", false, "file:///tmp/plain.txt", "/tmp/plain.txt"},
        {"/tmp/a b/\xC3\xBC%?#;x", false, "file:///tmp/a%20b/%C3%BC%25%3F%23%3Bx", "/tmp/a b/\xC3\xBC%?#;x"},
        {"/home/user/Folder", true, "file:///home/user/Folder/", "/home/user/Folder"},
        {"/", true, "file:///", "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        UrlRef url = Url::FromFilePath(c.path, c.isFolder);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->text(), c.text);
        EXPECT_EQ(url->scheme(), "file");
        EXPECT_EQ(url->filePath(), std::optional<std::string>(c.pathBack));
    }
    EXPECT_FALSE(Url::FromFilePath("relative/path"));
    // The view spans four bytes, NUL included; as a C string the path would end at "/a" and look
    // valid.
    EXPECT_FALSE(Url::FromFilePath(std::string_view("/a\0b", 4)));
}

TEST(Url, AcceptsOnlyAbsoluteUrlsOfUrlCharacters)
{
    // Only the form is judged. A scheme must start with a letter, a percent sign needs two hex
    // digits after it, and spaces or raw non-ASCII bytes are refused.
    const std::pair<const char*, bool> cases[] = {
        {"sftp://user@host:22/path/file%20name", true},
        {"ftp://[::1]/", true},
        {"mailto:someone@example.com", true},
        {"no scheme here", false},
        {"/absolute/path", false},
        {"1ftp://host/", false},
        {"http://host/a b", false},
        {"http://host/%zz", false},
        {"http://host/%4", false},
        {"http://host/\xC3\xBC", false},
    };
    for (const auto& [text, valid] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(bool(Url::Create(text)), valid);
    }
}

TEST(Url, GivesPathsOnlyForLocalFileUrls)
{
    // All rows are valid URLs, so a missing path comes from filePath alone. The scheme's case is
    // ignored, and query and fragment are cut off. An escaped NUL gives no path at all rather than
    // a shortened one.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"file://localhost/tmp/x", "/tmp/x"},
        {"FILE:///tmp/x?query#part", "/tmp/x"},
        {"file:/tmp/x", "/tmp/x"},
        {"file://otherhost/tmp/x", std::nullopt},
        {"file:///tmp/a%00b", std::nullopt},
        {"http://host/tmp/x", std::nullopt},
    };
    for (const auto& [text, path] : cases) {
        SCOPED_TRACE(text);
        UrlRef url = Url::Create(text);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->filePath(), path);
    }
}

TEST(Uuid, RandomUuidsAreVersion4AndDistinct)
{
    UuidRef first = Uuid::CreateRandom();
    UuidRef second = Uuid::CreateRandom();
    // The fixed 4 is the version digit. The digit opening the fourth group carries the variant
    // bits 10 at its top, which leaves 8, 9, A or B.
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    EXPECT_TRUE(std::regex_match(first->text(), form)) << first->text();
    EXPECT_FALSE(Equal(ValueRef(first), ValueRef(second)));
    EXPECT_TRUE(Equal(ValueRef(first), ValueRef(Uuid::Create(first->bytes()))));

    // Given bytes are kept and printed in order as uppercase hex, with no swapping within groups,
    // and need not be version 4: here that digit is 1.
    std::array<uint8_t, 16> bytes = {0x68, 0x75, 0x3A, 0x44, 0x4D, 0x6F, 0x12, 0x26,
                                     0x9C, 0x60, 0x00, 0x50, 0xE4, 0xC0, 0x00, 0x67};
    EXPECT_EQ(Uuid::Create(bytes)->text(), "68753A44-4D6F-1226-9C60-0050E4C00067");
}

TEST(Date, CountsSecondsFrom2001)
{
    // From 1970 to 2001 there are 31 years with 8 leap days, or 11323 days of 86400 seconds:
    // 978307200.
    EXPECT_EQ(Date::FromUnixTime(0)->secondsSince2001(), -978307200.0);
    EXPECT_EQ(Date::Create(0.5)->unixTime(), 978307200.5);
}

}  // namespace
