/*
 * Writes and reads property lists in XML and binary and checks them three ways: by reading back
 * what was written, by exchanging files with Python's plistlib, and by feeding in damaged or
 * handmade bytes. Sample() supplies one value of wide coverage to the exchange tests and to the
 * damage test, while NestedXml(), AssembleBinary() and ChainedBinary() build input that the writer
 * would not produce. The write functions for files return an error code, so a false value means
 * success there, while a read result is true on success. The locale test changes state of the
 * whole process and restores it before its checks on the results.
 */
#include "platform/property_list.h"

#include "plist_tool_client.h"
#include "support/keyed_archive_fixture.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The text is also the format argument of the Python tool's "write" command, so it cannot be
// reworded for the traces alone.
const char* FormatName(PropertyListFormat format)
{
    return format == PropertyListFormat::Xml ? "xml" : "binary";
}

const PropertyListFormat kFormats[] = {PropertyListFormat::Xml, PropertyListFormat::Binary};

// 256 bytes: several lines of base64 in XML.
std::vector<uint8_t> EveryByte()
{
    std::vector<uint8_t> bytes(256);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    return bytes;
}

// A value with every kind a property list holds, the integer widths with
// their extremes, dates beyond the 32-bit-second range of 1933 to 2069, and
// text outside ASCII. XML keeps whole seconds of dates only, so the
// fractional date is in the binary sample alone.
DictionaryRef Sample(PropertyListFormat format)
{
    const double infinity = std::numeric_limits<double>::infinity();
    DictionaryBuilder sample;
    // The integers in "byte boundaries" lie on both sides of what one, two and four bytes can
    // hold. The short data is given with its length because it starts with a NUL, at which a plain
    // literal would end. The key with the umlaut is split before its last "e", which would
    // otherwise be read as part of the hex escape.
    sample.set("SInt8", Number::Create(NumberType::SInt8, -128))
        .set("SInt16", Number::Create(NumberType::SInt16, 32767))
        .set("SInt32 minimum", Number::Create(NumberType::SInt32, INT32_MIN))
        .set("SInt64 minimum", Number::CreateInt64(INT64_MIN))
        .set("SInt64 maximum", Number::CreateInt64(INT64_MAX))
        .set("minus one", Number::CreateInt64(-1))
        .set("zero", Number::CreateInt32(0))
        .set("byte boundaries", Array::Create({MakeInt(255), MakeInt(256), MakeInt(65535), MakeInt(65536),
                                               MakeInt(4294967295LL), MakeInt(4294967296LL)}))
        .set("reals", Array::Create({Number::CreateDouble(0.1), Number::CreateDouble(100.0),
                                     Number::CreateDouble(1e300), Number::CreateDouble(-2.5e-300),
                                     Number::CreateDouble(infinity), Number::CreateDouble(-infinity)}))
        .set("Float32", Number::CreateReal(NumberType::Float32, 0.1))
        .set("true", MakeBool(true))
        .set("false", MakeBool(false))
        .set("data", Data::Create(std::string_view("\0\1\x7F\x80\xFF", 5)))
        .set("empty data", Data::Create(std::string_view()))
        .set("every byte", Data::Create(EveryByte()))
        .set("dates", Array::Create({Date::Create(0), Date::FromUnixTime(0), Date::Create(-3061152000.0),
                                     Date::Create(6311390400.0)}))
        .set("empty string", MakeString(""))
        .set("markup", MakeString("<key>&amp; \"quoted\" 'single'</key>"))
        .set("Gr\xC3\xBC\xC3\x9F" "e", MakeString("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xF0\x9F\x8E\x89 caf\xC3\xA9"))
        .set("nested", Array::Create({Array::Create(), Dictionary::Create(),
                                      Dictionary::Create({{"\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87",
                                                           Array::Create({MakeInt(1), MakeString("two")})}})}));
    if (format == PropertyListFormat::Binary) sample.set("fractional date", Date::Create(12.5));
    return sample.build();
}

PropertyListResult ReadBytes(const std::vector<uint8_t>& bytes)
{
    return ReadPropertyList(bytes);
}

TEST(PropertyList, WrittenListsReadBackEqual)
{
    for (auto format : kFormats) {
        SCOPED_TRACE(FormatName(format));
        DictionaryRef sample = Sample(format);
        auto bytes = WritePropertyList(*sample, format);
        ASSERT_TRUE(bytes);
        PropertyListResult result = ReadBytes(*bytes);
        ASSERT_TRUE(result) << result.error;
        // The lists read back hold wider numbers than the sample, for example an SInt64 for the
        // SInt8 -128, so Equal() has to go by value and not by stored width.
        EXPECT_TRUE(Equal(result.value, ValueRef(sample)));
    }
}

TEST(PropertyList, ReadsIntegersAsSInt64AndRealsAsFloat64)
{
    for (auto format : kFormats) {
        SCOPED_TRACE(FormatName(format));
        // Both numbers are created in a narrow type to show that the width is not kept in the
        // file. 1.5 is exact as a Float32, so the comparison after widening needs no tolerance.
        auto bytes = WritePropertyList(*Array::Create({Number::Create(NumberType::SInt8, -3),
                                                       Number::CreateReal(NumberType::Float32, 1.5)}),
                                       format);
        ASSERT_TRUE(bytes);
        auto array = As<Array>(ReadBytes(*bytes).value);
        ASSERT_TRUE(array);
        // Fetched as numbers first, since a null here would mean that an item came back as another
        // kind.
        auto integer = As<Number>(array->at(0));
        auto real = As<Number>(array->at(1));
        ASSERT_TRUE(integer && real);
        EXPECT_EQ(integer->type(), NumberType::SInt64);
        EXPECT_EQ(integer->toInt64(), -3);
        EXPECT_EQ(real->type(), NumberType::Float64);
        EXPECT_EQ(real->toDouble(), 1.5);
    }
}

TEST(PropertyList, PythonReadsWhatWeWrite)
{
    for (auto format : kFormats) {
        SCOPED_TRACE(FormatName(format));
        DictionaryRef sample = Sample(format);
        fs::path file = test_support::MakeScratchFolder(FormatName(format)) / "ours.plist";
        // An empty error code means that the file was written.
        ASSERT_FALSE(WritePropertyListFile(file, *sample, format));
        // The tool compares its own reading of the file with the typed spec, so an integer that
        // turned into a real is a mismatch even when both print alike.
        auto result = plist_tool::Run("check " + plist_tool::Quoted(file), sample.get());
        EXPECT_EQ(result.status, 0) << result.output;
    }
}

TEST(PropertyList, WeReadWhatPythonWrites)
{
    for (auto format : kFormats) {
        SCOPED_TRACE(FormatName(format));
        DictionaryRef sample = Sample(format);
        fs::path file = test_support::MakeScratchFolder(FormatName(format)) / "python.plist";
        // The same sample is the spec here, but this time Python writes the file, so a mistake
        // shared by our writer and our reader cannot hide.
        auto written = plist_tool::Run(std::string("write ") + FormatName(format) + " " + plist_tool::Quoted(file),
                                       sample.get());
        ASSERT_EQ(written.status, 0) << written.output;
        PropertyListResult result = ReadPropertyListFile(file);
        ASSERT_TRUE(result) << result.error;
        EXPECT_TRUE(Equal(result.value, ValueRef(sample)));
    }
}

TEST(PropertyList, IntegersAboveTheSignedRangeKeepTheirValue)
{
    // Python writes integers up to 2^64 - 1; taken as 64-bit signed they
    // would turn negative, and as reals they would come back as reals.
    for (auto format : kFormats) {
        SCOPED_TRACE(FormatName(format));
        fs::path folder = test_support::MakeScratchFolder(FormatName(format));
        // The spec is written by hand, so the large numbers do not pass through our own number
        // class first. The first is 2^64 - 1 and the second 2^63, one above the largest signed
        // value; -1 has to stay signed beside them.
        test_support::WriteFile(folder / "spec.json",
                                R"({"array":[{"int":18446744073709551615},{"int":9223372036854775808},{"int":-1}]})");
        auto written = plist_tool::Run(std::string("write ") + FormatName(format) + " " +
                                       plist_tool::Quoted(folder / "big.plist") + " " +
                                       plist_tool::Quoted(folder / "spec.json"));
        ASSERT_EQ(written.status, 0) << written.output;
        auto array = As<Array>(ReadPropertyListFile(folder / "big.plist").value);
        ASSERT_TRUE(array);
        ASSERT_EQ(array->size(), 3u);
        EXPECT_TRUE(Equal(array->at(0), Number::CreateUInt64(18446744073709551615ULL)));
        EXPECT_TRUE(Equal(array->at(1), Number::CreateUInt64(9223372036854775808ULL)));
        EXPECT_TRUE(Equal(array->at(2), Number::CreateInt64(-1)));
        // 2^64 - 1 and -1 have the same 64 bits, so a comparison of bits alone would call them
        // equal.
        EXPECT_FALSE(Equal(array->at(0), array->at(2)));

        // Now the other way: the list just read is written by us, and Python checks it against the
        // same spec.
        auto bytes = WritePropertyList(*array, format);
        ASSERT_TRUE(bytes);
        test_support::WriteFile(folder / "back.plist", std::string(bytes->begin(), bytes->end()));
        auto check = plist_tool::Run("check " + plist_tool::Quoted(folder / "back.plist") + " " +
                                     plist_tool::Quoted(folder / "spec.json"));
        EXPECT_EQ(check.status, 0) << check.output;
    }
}

std::string NestedXml(size_t depth)
{
    // A depth of 2 gives <array><array></array></array> inside the plist element. Loops build the
    // text, so even a depth of 100000 uses no stack here.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    for (size_t i = 0; i < depth; ++i) xml += "<array>";
    for (size_t i = 0; i < depth; ++i) xml += "</array>";
    return xml + "</plist>";
}

// Most significant byte first; the cast keeps the low eight bits of each shift. 300 in two bytes
// is 0x01 0x2C. The width must be from 1 to 8, as a larger one would shift by 64 bits or more.
void AppendBigEndian(std::string& out, uint64_t value, int width)
{
    for (int k = width - 1; k >= 0; --k) out += static_cast<char>(value >> (8 * k));
}

// A binary list of the given objects (each already holding its references,
// of refSize bytes), object 0 on top.
std::string AssembleBinary(const std::vector<std::string>& objects, int refSize)
{
    std::string bytes = "bplist00";
    std::vector<uint64_t> offsets;
    for (const auto& object : objects) {
        // Taken before the object is appended and counted from the start of the bytes, so the
        // first offset is 8, just after the header.
        offsets.push_back(bytes.size());
        bytes += object;
    }
    // The offset table starts where the objects end; the trailer has to carry this position.
    uint64_t table = bytes.size();
    for (uint64_t offset : offsets) AppendBigEndian(bytes, offset, 4);
    // The trailer is 32 bytes: six zeros, the size of an offset, the size of a reference, then the
    // object count, the index of the top object and the table's position at eight bytes each. The
    // offset size of 4 must match the width used in the loop above.
    bytes += std::string(6, '\0');
    bytes += '\4';
    bytes += static_cast<char>(refSize);
    AppendBigEndian(bytes, objects.size(), 8);
    AppendBigEndian(bytes, 0, 8);
    AppendBigEndian(bytes, table, 8);
    return bytes;
}

// `count` arrays, each holding `fanOut` references to the next; the last
// refers back to `lastRefersTo`, or is empty when that is negative.
std::string ChainedBinary(size_t count, unsigned fanOut, long lastRefersTo = -1)
{
    std::vector<std::string> objects;
    for (size_t i = 0; i < count; ++i) {
        bool last = i + 1 == count;
        // An array's marker is 0xA0 with the count in the low four bits, so two references give
        // 0xA2. The count must stay below 15, since that value announces a longer count stored
        // after the marker.
        std::string object(1, static_cast<char>(last && lastRefersTo < 0 ? 0xA0 : 0xA0 | fanOut));
        if (!last || lastRefersTo >= 0) {
            // References are object indexes, four bytes wide to match the size passed to
            // AssembleBinary(). With a count of 3, a fan-out of 1 and a last reference to 0,
            // object 0 refers to 1, 1 to 2, and 2 back to 0.
            for (unsigned k = 0; k < fanOut; ++k) AppendBigEndian(object, last ? lastRefersTo : i + 1, 4);
        }
        objects.push_back(object);
    }
    return AssembleBinary(objects, 4);
}

// Both builders count the outermost array as one level, so the same limit holds for the two forms.
// One level more has to fail in each.
TEST(PropertyList, NestingUpToTheLimitReads)
{
    EXPECT_TRUE(ReadPropertyList(NestedXml(kMaxPropertyListNesting)));
    EXPECT_TRUE(ReadPropertyList(ChainedBinary(kMaxPropertyListNesting, 1)));
    EXPECT_FALSE(ReadPropertyList(NestedXml(kMaxPropertyListNesting + 1)));
    EXPECT_FALSE(ReadPropertyList(ChainedBinary(kMaxPropertyListNesting + 1, 1)));
}

TEST(PropertyList, MalformedInputIsAnErrorNotACrash)
{
    const std::string xmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    // The rows cover text that is cut off or badly encoded, nesting far past the limit, lists that
    // are small in bytes but huge when followed, and keys with a NUL. For the binary NUL key the
    // string is given a length of 3, and for the XML key the NUL is added as a character, because
    // a plain literal would end there.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"not a property list", "hello, world"},
        {"truncated XML", xmlHead + "<dict><key>a</key><integer>1"},
        {"string that is not UTF-8", xmlHead + "<string>caf\xE9</string></plist>"},
        {"key that is not UTF-8", xmlHead + "<dict><key>\xFF</key><true/></dict></plist>"},
        // Deep enough to overflow the parser's stack if it were let through.
        {"XML nested 100000 deep", NestedXml(100000)},
        {"binary nested 100000 deep", ChainedBinary(100000, 1)},
        // 2^40 nodes from 40 objects, each array holding its successor twice.
        {"binary of shared references", ChainedBinary(40, 2)},
        {"binary array holding itself", ChainedBinary(3, 1, 0)},
        {"binary header only", "bplist00"},
        // The parser would abort on these keys rather than fail.
        {"binary key holding NUL", AssembleBinary({"\xD1\x01\x02", std::string("\x52" "a\0", 3), "\x09"}, 1)},
        {"XML key holding NUL", xmlHead + "<dict><key>a" + '\0' + "b</key><true/></dict></plist>"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        PropertyListResult result = ReadPropertyList(bytes);
        EXPECT_FALSE(result);
        // Each kind of damage gives the same error code, so the message is where one can be told
        // from another.
        EXPECT_FALSE(result.error.empty());
        EXPECT_EQ(result.code, std::errc::illegal_byte_sequence);
    }
}

TEST(PropertyList, DamagedBinaryListsNeverCrashTheReader)
{
    auto written = WritePropertyList(*Sample(PropertyListFormat::Binary), PropertyListFormat::Binary);
    ASSERT_TRUE(written);
    const std::string bytes(written->begin(), written->end());
    // Every truncation, and every byte inverted or zeroed in turn: each
    // either reads or is an error; the sanitizer build catches any bad access.
    for (size_t length = 0; length < bytes.size(); ++length) {
        // The length stays below the full size, so the trailer is never complete at its place and
        // no prefix may read as a list.
        EXPECT_FALSE(ReadPropertyList(std::string_view(bytes).substr(0, length))) << "length " << length;
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The complement changes every bit, so this byte surely differs. Zero may equal the byte
        // already there, in which case the intact list is simply read again.
        for (char damage : {static_cast<char>(~bytes[i]), '\0'}) {
            std::string damaged = bytes;
            // The result is ignored below because some changes still leave a valid list, for
            // example a different letter inside a string.
            damaged[i] = damage;
            (void)ReadPropertyList(damaged);
        }
    }
}

TEST(PropertyList, RealsReadTheSameUnderADecimalCommaLocale)
{
    // A windowed program runs under the user's locale; German writes 1,5.
    fs::path locales = test_support::MakeScratchFolder("locales");
    // Compiles the locale into the scratch folder, so the test does not need it installed, only
    // localedef and its sources. LOCPATH then makes the C library look there.
    auto made = test_support::RunCommand("localedef -i de_DE -f UTF-8 '" + (locales / "de_DE.UTF-8").string() +
                                         "' 2>&1");
    ASSERT_EQ(made.status, 0) << "cannot make a German locale (apt-get install locales): " << made.output;
    ::setenv("LOCPATH", locales.c_str(), 1);
    // Without this check a locale that failed to load would leave the old one in force, and the
    // test would pass without showing anything.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);

    // Both the reading and the writing happen while the comma locale is active.
    PropertyListResult result = ReadPropertyList(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><real>1.5</real></plist>");
    auto written = WritePropertyList(*Number::CreateDouble(0.25), PropertyListFormat::Xml);

    // Put back before the assertions, as a failing ASSERT leaves the test at once and later tests
    // would then run under German rules.
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
    ASSERT_TRUE(result) << result.error;
    // Parsing by the locale's rules would stop at the point and give 1.
    EXPECT_TRUE(Equal(result.value, Number::CreateDouble(1.5)));
    ASSERT_TRUE(written);
    // 0.25 is exact in binary, so its text is the short form. Formatting by the locale's rules
    // would give 0,25 and the search would fail.
    EXPECT_NE(std::string(written->begin(), written->end()).find("<real>0.25</real>"), std::string::npos);
}

TEST(PropertyList, KeyedArchiveReferencesReadAsUidsInBothForms)
{
    // Binary lists hold UIDs; XML writes each as a dictionary with the one
    // key "CF$UID". A dictionary with more, or with no index, is a dictionary.
    const std::string source =
        "plist = [UID(0), UID(255), UID(256), UID(70000), UID(4294967295), "
        "{'CF$UID': 5, 'other': 1}, {'CF$UID': 'five'}]";
    // The indexes need one byte for 0 and 255, two for 256, more for 70000, and 4294967295 is the
    // largest that 32 bits hold.
    const ValueRef expected = Array::Create(
        {Uid::Create(0), Uid::Create(255), Uid::Create(256), Uid::Create(70000), Uid::Create(4294967295u),
         Dictionary::Create({{"CF$UID", MakeInt(5)}, {"other", MakeInt(1)}}),
         Dictionary::Create({{"CF$UID", MakeString("five")}})});
    for (bool binary : keyed_archive_fixture::kBinaryAndXml) {
        SCOPED_TRACE(keyed_archive_fixture::FormName(binary));
        PropertyListResult result = ReadPropertyList(keyed_archive_fixture::ArchiveBytes(source, binary));
        ASSERT_TRUE(result) << result.error;
        EXPECT_TRUE(Equal(result.value, expected));
    }
    // Indexes are 32-bit; a wider one is refused, not cut short.
    EXPECT_FALSE(ReadPropertyList(keyed_archive_fixture::ArchiveBytes("plist = [UID(2**32)]", true)));
}

TEST(PropertyList, UidsAreWrittenInTheFormsOthersRead)
{
    const ArrayRef uids = Array::Create({Uid::Create(0), Uid::Create(300), Uid::Create(4294967295u)});
    const std::pair<PropertyListFormat, const char*> forms[] = {
        {PropertyListFormat::Binary, "[UID(0), UID(300), UID(4294967295)]"},
        {PropertyListFormat::Xml, "[{'CF$UID': 0}, {'CF$UID': 300}, {'CF$UID': 4294967295}]"},
    };
    for (const auto& [format, python] : forms) {
        SCOPED_TRACE(FormatName(format));
        fs::path file = test_support::MakeScratchFolder(FormatName(format)) / "uids.plist";
        ASSERT_FALSE(WritePropertyListFile(file, *uids, format));
        // Our reader turns the one-key dictionaries of the XML form into UIDs again, so both forms
        // compare equal to the same array.
        PropertyListResult again = ReadPropertyListFile(file);
        ASSERT_TRUE(again) << again.error;
        EXPECT_TRUE(Equal(again.value, ValueRef(uids)));
        // Python is run directly because the typed JSON of plist_tool has no form for a UID.
        auto seen = test_support::RunCommand("/usr/bin/python3 -c 'import plistlib, sys; "
                                             "print(plistlib.load(open(sys.argv[1], \"rb\")))' " +
                                             plist_tool::Quoted(file) + " 2>&1");
        // The comparison is with Python's printed form: the binary list shows UID objects, the XML
        // list plain dictionaries. The newline is the one that print() adds.
        EXPECT_EQ(seen.output, std::string(python) + "\n");
    }
}

TEST(PropertyList, RefusesValuesItCannotHold)
{
    // The first two rows hold kinds that have no place in a property list. The others hold allowed
    // kinds with contents that do not fit: a NUL, bytes that are not UTF-8, or a null item. The
    // strings with a NUL are given a length of 3 so that the "b" is not lost.
    const std::pair<const char*, ValueRef> cases[] = {
        {"URL inside", Array::Create({Url::Create("ftp://host/")})},
        {"UUID inside", Dictionary::Create({{"id", Uuid::CreateRandom()}})},
        {"string with NUL", MakeString(std::string_view("a\0b", 3))},
        {"key with NUL", Dictionary::Create({{std::string("a\0b", 3), MakeInt(1)}})},
        {"key not UTF-8", Dictionary::Create({{"\xFF", MakeInt(1)}})},
        {"empty holder inside", Array::Create({nullptr})},
    };
    fs::path folder = test_support::MakeScratchFolder();
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        // The check, the writer to memory and the writer to a file have to agree on each value,
        // whether the fault is at the top or inside.
        EXPECT_FALSE(IsPropertyListValue(*value));
        EXPECT_FALSE(WritePropertyList(*value, PropertyListFormat::Xml));
        EXPECT_EQ(WritePropertyListFile(folder / "refused.plist", *value), std::errc::invalid_argument);
        // A refused value must not leave even an empty file behind.
        EXPECT_FALSE(fs::exists(folder / "refused.plist"));
    }
    ArrayRef deep = Array::Create();
    // The empty array is already one level, so wrapping it as many times as the limit makes one
    // level too many.
    for (size_t i = 0; i < kMaxPropertyListNesting; ++i) deep = Array::Create({deep});
    EXPECT_FALSE(IsPropertyListValue(*deep));
}

TEST(PropertyListFile, ReplacesTheFileWholeAndKeepsItsModeAndGroup)
{
    fs::path folder = test_support::MakeScratchFolder();
    fs::path file = folder / "list.plist";
    test_support::WriteFile(file, "old contents");
    // An unusual mode, so that a new file made with default permissions would be noticed.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    // A group this user may give the file: any for the superuser.
    const gid_t group = ::getuid() == 0 ? 4242 : ::getgid();
    // A user id of -1 leaves the owner as it is and changes the group alone.
    ASSERT_EQ(::chown(file.c_str(), uid_t(-1), group), 0);

    ASSERT_FALSE(WritePropertyListFile(file, *Dictionary::Create({{"a", MakeInt(1)}})));
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    // The mask drops the bits for the file's type and keeps the permission bits with setuid,
    // setgid and sticky.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(status.st_gid, group);
    // Reading the new value back shows that nothing of the old contents remains, as leftover text
    // would not parse.
    EXPECT_TRUE(Equal(ReadPropertyListFile(file).value, ValueRef(Dictionary::Create({{"a", MakeInt(1)}}))));
    // Only the file itself is left: the temporary was renamed onto it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(PropertyListFile, ReportsWhyAFileCannotBeRead)
{
    fs::path folder = test_support::MakeScratchFolder();
    EXPECT_EQ(ReadPropertyListFile(folder / "missing.plist").code, std::errc::no_such_file_or_directory);
    // A folder exists but cannot be read as a file, and it gets a code of its own, distinct from a
    // missing file and from malformed contents.
    EXPECT_EQ(ReadPropertyListFile(folder).code, std::errc::is_a_directory);
    test_support::WriteFile(folder / "text.plist", "not a list");
    PropertyListResult result = ReadPropertyListFile(folder / "text.plist");
    EXPECT_EQ(result.code, std::errc::illegal_byte_sequence);
    // The file reader has to name the file in its message, so a caller can show the message as it
    // is.
    EXPECT_NE(result.error.find("text.plist"), std::string::npos);
}

}  // namespace
