#include "system/apple_event_descriptor.h"

#include "core/error.h"
#include "support/test_home.h"
#include "system/alias.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Utilities::FileRef;

namespace {

template <class T>
std::string Bytes(T value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string TypeText(DescType type)
{
    return {char(type >> 24), char(type >> 16), char(type >> 8), char(type)};
}

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

struct CoercionCase {
    AEDesc source;
    DescType to;
    std::optional<std::string> bytes;  // nothing: the coercion fails
};

TEST(DescriptorCoercion, TableOfNumbersTextsAndLists)
{
    const std::string utf16Hi = Bytes(uint16_t('h')) + Bytes(uint16_t('i'));
    const CoercionCase cases[] = {
        // Integers among each other, when the value fits.
        {AEDesc(typeSInt16, Bytes(int16_t(-2))), typeSInt32, Bytes(int32_t(-2))},
        {AEDesc(typeSInt32, Bytes(int32_t(70000))), typeSInt16, std::nullopt},
        {AEDesc(typeUInt32, Bytes(uint32_t(0xFFFFFFFF))), typeSInt32, std::nullopt},
        {AEDesc(typeSInt32, Bytes(int32_t(-1))), typeUInt32, std::nullopt},
        {AEDesc(typeSInt32, Bytes(int32_t(5))), typeUInt64, Bytes(uint64_t(5))},
        {AEDesc(typeSInt64, Bytes(int64_t(-1))), typeUInt64, std::nullopt},
        {AEDesc(typeUInt64, Bytes(uint64_t(UINT64_MAX))), typeSInt64, std::nullopt},
        {AEDesc(typeSInt32, std::string(3, '\0')), typeSInt16, std::nullopt},
        // Reals: only whole values become integers.
        {AEDesc(typeSInt32, Bytes(int32_t(3))), typeIEEE64BitFloatingPoint, Bytes(3.0)},
        {AEDesc(typeIEEE64BitFloatingPoint, Bytes(2.5)), typeSInt32, std::nullopt},
        {AEDesc(typeIEEE64BitFloatingPoint, Bytes(1e10)), typeSInt64, Bytes(int64_t(10000000000))},
        {AEDesc(typeIEEE32BitFloatingPoint, Bytes(1.5f)), typeIEEE64BitFloatingPoint, Bytes(1.5)},
        {AEDesc(typeIEEE64BitFloatingPoint, Bytes(1e300)), typeIEEE32BitFloatingPoint, std::nullopt},
        // Booleans.
        {AEDesc(typeTrue, ""), typeBoolean, Bytes(uint8_t(1))},
        {AEDesc(typeFalse, ""), typeBoolean, Bytes(uint8_t(0))},
        {AEDesc(typeBoolean, Bytes(uint8_t(1))), typeSInt32, Bytes(int32_t(1))},
        {AEDesc(typeSInt32, Bytes(int32_t(2))), typeBoolean, std::nullopt},
        // Texts, when every character fits.
        {AEDesc(typeChar, "\x8E"), typeUTF8Text, std::string("\xC3\xA9")},
        {AEDesc(typeUTF8Text, "\xC3\xA9"), typeChar, std::string("\x8E")},
        {AEDesc(typeUTF8Text, "\xE2\x82\xAC"), typeChar, std::string("\xDB")},
        {AEDesc(typeUTF8Text, "\xE6\x97\xA5"), typeChar, std::nullopt},
        {AEDesc(typeUTF8Text, "\xC3"), typeChar, std::nullopt},
        {AEDesc(typeUTF8Text, "hi"), typeUnicodeText, utf16Hi},
        {AEDesc(typeUnicodeText, utf16Hi), typeUTF8Text, std::string("hi")},
        {AEDesc(typeUnicodeText, "odd"), typeUTF8Text, std::nullopt},
        {AEDesc(typeUTF8Text, "\xC3\xA9"), typeIntlText, std::string(4, '\0') + "\x8E"},
        {AEDesc(typeIntlText, Bytes(uint16_t(1)) + Bytes(uint16_t(0)) + "x"), typeUTF8Text, std::nullopt},
        // Integers and decimal texts.
        {AEDesc(typeSInt32, Bytes(int32_t(-42))), typeChar, std::string("-42")},
        {AEDesc(typeChar, "+17"), typeSInt32, Bytes(int32_t(17))},
        {AEDesc(typeChar, "12a"), typeSInt32, std::nullopt},
        {AEDesc(typeUTF8Text, "99999"), typeSInt16, std::nullopt},
        // Lists, records and the null descriptor.
        {AEDesc(typeSInt32, Bytes(int32_t(5))), typeAEList, std::nullopt},
        {AEDesc::MakeRecord(), typeSInt32, std::nullopt},
        {AEDesc(), typeSInt32, std::nullopt},
        {AEDesc(typeSInt32, Bytes(int32_t(5))), typeSInt32, Bytes(int32_t(5))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(TypeText(c.source.Type()) + " " + Hex(c.source.Data()) + " to " + TypeText(c.to));
        AEDesc result(typeChar, "left over");
        const OSErr error = CoerceDescriptor(c.source, c.to, result);
        if (c.to == typeAEList && c.source.Type() != typeAEList) {
            ASSERT_EQ(error, 0);
            ASSERT_EQ(result.Count(), 1u);
            EXPECT_EQ(*result.Item(1), c.source);
        } else if (c.bytes) {
            EXPECT_EQ(error, 0);
            EXPECT_EQ(result.Type(), c.to);
            EXPECT_EQ(Hex(result.Data()), Hex(*c.bytes));
        } else {
            EXPECT_EQ(error, errAECoercionFail);
            EXPECT_TRUE(result.IsNull());
        }
    }
}

TEST(DescriptorCoercion, FilesBecomePathsAliasesAndFileURLsWhileTheyExist)
{
    const fs::path file = test_support::MakeScratchFolder() / "a file; with #?% in it";
    test_support::WriteFile(file, "x");
    const FileRef item(file.string(), false);

    AEDesc fsref;
    ASSERT_EQ(CreateFSRefDesc(item, typeFSRef, fsref), 0);
    EXPECT_EQ(fsref.Data(), file.string());
    for (DescType to : {typeAlias, typeFileURL}) {
        SCOPED_TRACE(TypeText(to));
        AEDesc coerced;
        ASSERT_EQ(CoerceDescriptor(fsref, to, coerced), 0);
        std::optional<FileRef> back;
        ASSERT_EQ(GetDescFSRef(coerced, back), 0);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetPath(), file.string());
    }
    AEDesc url;
    ASSERT_EQ(CoerceDescriptor(fsref, typeFileURL, url), 0);
    EXPECT_EQ(url.Data(), item.GetURLString());

    fs::remove(file);
    AEDesc coerced;
    EXPECT_EQ(CoerceDescriptor(fsref, typeFileURL, coerced), -43);
    EXPECT_TRUE(coerced.IsNull());
    EXPECT_EQ(CoerceDescriptor(AEDesc(typeFileURL, "https://example.com/x"), typeFSRef, coerced), errAECoercionFail);
}

TEST(AppleEventDescriptors, IntegersReadFromEachIntegerFormAndWhatBecomesOne)
{
    struct Case {
        AEDesc desc;
        OSErr error;
        int32_t value;
    };
    const Case cases[] = {
        {AEDesc(typeSInt16, Bytes(int16_t(-2))), 0, -2},
        {AEDesc(typeSInt32, Bytes(int32_t(-70000))), 0, -70000},
        {AEDesc(typeUInt32, Bytes(uint32_t(0xFFFFFFFE))), 0, -2},
        {AEDesc(typeLongDateTime, Bytes(int64_t(5))), 0, 5},
        {AEDesc(typeLongDateTime, Bytes(int64_t(1) << 32)), 0, -1},
        {AEDesc(typeLongDateTime, Bytes(int64_t(-1))), 0, -1},
        {AEDesc(typeSInt64, Bytes(int64_t(7))), 0, 7},
        {AEDesc(typeSInt64, Bytes(int64_t(1) << 40)), errAECantSupplyType, 0},
        {AEDesc(typeIEEE64BitFloatingPoint, Bytes(3.0)), 0, 3},
        {AEDesc(typeIEEE64BitFloatingPoint, Bytes(2.5)), errAECantSupplyType, 0},
        {AEDesc(typeChar, "42"), 0, 42},
        {AEDesc(typeChar, "forty-two"), errAECantSupplyType, 0},
        {AEDesc(typeSInt32, std::string(3, '\0')), errAECorruptData, 0},
        {AEDesc(typeObjectSpecifier, "an object"), -50, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(TypeText(c.desc.Type()) + " " + Hex(c.desc.Data()));
        int32_t value = 0;
        EXPECT_EQ(GetDescInteger(c.desc, value), c.error);
        if (c.error == 0) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(AppleEventDescriptors, TextsReadAsUTF8ElseMacRomanAndRaiseForWhatIsNoText)
{
    const std::string utf16 = Bytes(uint16_t(0x00E9)) + Bytes(uint16_t('!'));
    struct Case {
        AEDesc desc;
        std::string text;
        int32_t raises;  // 0: no error
    };
    const Case cases[] = {
        {AEDesc(typeUTF8Text, "caf\xC3\xA9"), "caf\xC3\xA9", 0},
        {AEDesc(typeChar, "caf\xC3\xA9"), "caf\xC3\xA9", 0},
        {AEDesc(typeChar, "caf\x8E"), "caf\xC3\xA9", 0},
        {AEDesc(typeChar, std::string("abc\0def", 7)), "abc", 0},
        {AEDesc(typeIntlText, std::string(4, '\0') + "hi"), "hi", 0},
        {AEDesc(typeUnicodeText, utf16), "\xC3\xA9!", 0},
        {AEDesc(typeSInt32, Bytes(int32_t(42))), "42", 0},
        {AEDesc(typeIntlText, Bytes(uint16_t(1)) + Bytes(uint16_t(0)) + "hi"), "", errAEEventFailed},
        {AEDesc(typeIntlText, "ab"), "", errAECorruptData},
        {AEDesc(typeFSRef, "/tmp"), "", errAECantSupplyType},
        {AEDesc(), "", errAETypeError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(TypeText(c.desc.Type()) + " " + Hex(c.desc.Data()));
        std::string text = "left over";
        try {
            EXPECT_EQ(GetDescString(c.desc, text), 0);
            EXPECT_EQ(c.raises, 0);
            EXPECT_EQ(text, c.text);
        } catch (const OSError& error) {
            EXPECT_EQ(error.GetCode(), c.raises);
            EXPECT_EQ(text, "");
        }
    }
}

TEST(AppleEventDescriptors, Text255KeepsAtMost255BytesAndANul)
{
    for (size_t length : {size_t(0), size_t(255), size_t(300)}) {
        SCOPED_TRACE(length);
        char buffer[256];
        std::memset(buffer, 'x', sizeof buffer);
        ASSERT_EQ(GetDescText255(AEDesc(typeUTF8Text, std::string(length, 'a')), buffer), 0);
        const size_t kept = std::min<size_t>(length, 255);
        EXPECT_EQ(std::string(buffer, kept), std::string(kept, 'a'));
        EXPECT_EQ(buffer[kept], '\0');
    }
}

TEST(AppleEventDescriptors, FileListsAreFlattenedInOrderAndStopAtTheFirstError)
{
    const fs::path folder = test_support::MakeScratchFolder();
    std::vector<std::string> paths;
    std::vector<AEDesc> files;
    const char* const names[] = {"one", "two", "three"};
    for (size_t i = 0; i < 3; ++i) {
        test_support::WriteFile(folder / names[i], names[i]);
        paths.push_back((folder / names[i]).string());
        // Files travel as paths and as alias records alike.
        AEDesc desc;
        ASSERT_EQ(CreateFSRefDesc(FileRef(paths.back(), false), i == 1 ? typeAlias : typeFSRef, desc), 0);
        files.push_back(desc);
    }
    AEDesc inner = AEDesc::MakeList();
    inner.Append(files[1]);
    inner.Append(files[2]);
    AEDesc outer = AEDesc::MakeList();
    outer.Append(files[0]);
    outer.Append(inner);
    outer.Append(AEDesc::MakeList());

    auto pathsOf = [](const std::vector<FileRef>& refs) {
        std::vector<std::string> result;
        for (const auto& ref : refs) result.push_back(ref.GetPath());
        return result;
    };
    std::vector<FileRef> found;
    ASSERT_EQ(GetDescFSRefList(outer, found), 0);
    EXPECT_EQ(pathsOf(found), paths);
    ASSERT_EQ(GetDescFSRefList(files[2], found), 0);
    EXPECT_EQ(pathsOf(found), std::vector<std::string>{paths[2]});
    ASSERT_EQ(GetDescFSRefList(AEDesc::MakeList(), found), 0);
    EXPECT_TRUE(found.empty());

    AEDesc broken = AEDesc::MakeList();
    broken.Append(files[0]);
    broken.Append(AEDesc(typeSInt32, Bytes(int32_t(1))));
    broken.Append(files[1]);
    EXPECT_EQ(GetDescFSRefList(broken, found), errAECantSupplyType);
    EXPECT_EQ(pathsOf(found), std::vector<std::string>{paths[0]});

    fs::remove(folder / "one");
    std::optional<FileRef> gone;
    EXPECT_EQ(GetDescFSRef(files[0], gone), -43);
    EXPECT_FALSE(gone);
    EXPECT_EQ(GetDescFSRef(AEDesc(typeFSRef, "relative/path"), gone), errAECorruptData);
}

TEST(AppleEventDescriptors, MadeDescriptorsHoldTheRightTypeAndBytes)
{
    struct Case {
        const char* what;
        OSErr error;
        AEDesc made;
        DescType type;
        std::string bytes;
    };
    AEDesc results[9];
    const Case cases[] = {
        {"ASCII text", CreateStringDesc("abc", typeChar, results[0]), results[0], typeChar, "abc"},
        {"UTF-8 text asked as TEXT", CreateStringDesc("caf\xC3\xA9", typeChar, results[1]), results[1], typeUTF8Text,
         "caf\xC3\xA9"},
        {"Mac Roman text", CreateStringDesc("caf\x8E", typeChar, results[2]), results[2], typeChar, "caf\x8E"},
        {"international text", CreateStringDesc("hi", typeIntlText, results[3]), results[3], typeIntlText,
         std::string(4, '\0') + "hi"},
        {"signed into 64 bits", CreateIntegerDesc(-2, typeSInt64, results[4]), results[4], typeSInt64,
         Bytes(int64_t(-2))},
        {"signed into a date", CreateIntegerDesc(5, typeLongDateTime, results[5]), results[5], typeLongDateTime,
         Bytes(int64_t(5))},
        {"signed into 32 bits", CreateIntegerDesc(-2, typeSInt32, results[6]), results[6], typeSInt32,
         Bytes(int32_t(-2))},
        {"unsigned", CreateLongDesc(0xFFFFFFFF, typeUInt32, results[7]), results[7], typeUInt32,
         Bytes(uint32_t(0xFFFFFFFF))},
        {"bytes", CreateDescFromBytes("\0\1", 2, MakeDescType("data"), results[8]), results[8], MakeDescType("data"),
         std::string("\0\1", 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.error, 0);
        EXPECT_EQ(c.made.Type(), c.type);
        EXPECT_EQ(Hex(c.made.Data()), Hex(c.bytes));
    }

    Handle block = NewHandle(3);
    ASSERT_NE(block, nullptr);
    std::memcpy(*block, "xyz", 3);
    AEDesc fromBlock;
    EXPECT_EQ(CreateDescFromHandle(block, typeChar, fromBlock), 0);
    EXPECT_EQ(fromBlock.Data(), "xyz");
    DisposeHandle(block);
    AEDesc failed(typeChar, "left over");
    EXPECT_EQ(CreateDescFromHandle(nullptr, typeChar, failed), -109);
    EXPECT_TRUE(failed.IsNull());
}

TEST(AppleEventDescriptors, CoercionTakesTheFirstTypeThatWorks)
{
    const AEDesc number(typeSInt32, Bytes(int32_t(7)));
    AEDesc result(typeChar, "left over");
    EXPECT_EQ(CoerceDesc(number, result, {typeFSRef, typeAlias}), errAECantSupplyType);
    EXPECT_TRUE(result.IsNull());
    EXPECT_EQ(CoerceDesc(number, result, {}), 0);
    EXPECT_EQ(CoerceDesc(number, result, {typeFSRef, typeChar, typeUTF8Text}), 0);
    EXPECT_EQ(result, AEDesc(typeChar, "7"));
    EXPECT_EQ(CoerceDesc(number, result, {typeFSRef, typeWildCard}), 0);
    EXPECT_EQ(result, number);

    // Already of an acceptable type: the pointer stays; otherwise it moves
    // to the coerced copy in the holder.
    const AEDesc* desc = &number;
    AEDesc holder;
    EXPECT_EQ(CoerceDescToOneOf(desc, holder, typeUInt32, typeSInt32), 0);
    EXPECT_EQ(desc, &number);
    EXPECT_EQ(CoerceDescToOneOf(desc, holder, typeSInt16), 0);
    EXPECT_EQ(desc, &holder);
    EXPECT_EQ(holder, AEDesc(typeSInt16, Bytes(int16_t(7))));
    EXPECT_EQ(CoerceDescToOneOf(desc, holder, typeSInt64), 0);
    EXPECT_EQ(holder, AEDesc(typeSInt64, Bytes(int64_t(7))));
}

TEST(AppleEventDescriptors, RecordsKeepOneItemPerKeyword)
{
    const AEKeyword direct = MakeDescType("----");
    const AEKeyword other = MakeDescType("RdFB");
    AEDesc record = AEDesc::MakeRecord(MakeDescType("aevt"));
    EXPECT_TRUE(record.Put(direct, AEDesc(typeChar, "first")));
    EXPECT_TRUE(record.Put(other, AEDesc(typeUInt32, Bytes(uint32_t(0x08000100)))));
    EXPECT_TRUE(record.Put(direct, AEDesc(typeChar, "second")));
    EXPECT_EQ(record.Count(), 2u);
    ASSERT_TRUE(record.Find(direct));
    EXPECT_EQ(record.Find(direct)->Data(), "second");
    EXPECT_EQ(record.KeywordAt(2), other);
    EXPECT_FALSE(record.Find(MakeDescType("none")));
    EXPECT_FALSE(record.Append(AEDesc()));
    AEDesc plain(typeChar, "x");
    EXPECT_FALSE(plain.Put(direct, AEDesc()));
    EXPECT_FALSE(plain.Item(1));
}

}  // namespace
