/*
 * Checks the storages that preferences read and write: user defaults, big-endian resource data,
 * constants and transients, together with the list of keys kept out of sync. The user defaults
 * tests share one domain, wiped in memory and on disk before each test. They check conversions
 * inside the process first, then exchange property list files with Python's plistlib, which shows
 * the stored types from outside. A storage that cannot give a value of the requested type answers
 * boost::none instead of guessing.
 */
#include "prefs/preference_sync_list.h"
#include "prefs/resource_storage.h"
#include "prefs/user_defaults_storage.h"

#include "platform/property_list.h"
#include "platform/user_defaults.h"

#include "support/resource_fork_builder.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <boost/optional/optional_io.hpp>

#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>

// Lets failed expectations print rectangles, in the same order as the initializers below: top,
// left, bottom, right. It stands outside the unnamed namespace so that gtest and Boost can find it
// by argument-dependent lookup on Rect.
std::ostream& operator<<(std::ostream& out, const Rect& rect)
{
    return out << "{" << rect.top << ", " << rect.left << ", " << rect.bottom << ", " << rect.right << "}";
}

namespace {

using platform::Number;
using platform::NumberType;
using platform::ValueRef;

const std::string kDomain = "com.ludralabs.Ludra.storage-tests";

// Looks the domain up on every call, so no test holds a reference across ResetAllForTesting.
platform::UserDefaults& Domain()
{
    return platform::UserDefaults::Domain(kDomain);
}

class UserDefaultsStorage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Asking Domain() for the path brings the domain into use again while the old file may
        // still exist. The second reset drops whatever was picked up then.
        platform::UserDefaults::ResetAllForTesting();
        std::filesystem::remove(Domain().filePath());
        platform::UserDefaults::ResetAllForTesting();
    }
};

// What a storage of type T reads from a stored value.
template <class T>
boost::optional<T> ReadAs(const ValueRef& stored)
{
    // Each call overwrites the same key, so one check does not depend on the value left by
    // another. The storage sees the new value without any synchronization in between.
    Domain().setValue("Key", stored);
    return UserDefaultsPreferenceStorage<T>("Key", kDomain, true).Read();
}

// The type sets the stored width, which lets a test store a number wider or narrower than the type
// it reads back.
ValueRef Int(NumberType type, int64_t value)
{
    return Number::Create(type, value);
}

// Accepts any set of entries, so a test can leave out a coordinate or give it the wrong kind of
// value.
ValueRef RectDictionary(std::map<std::string, ValueRef> entries)
{
    platform::DictionaryBuilder builder;
    for (auto& [key, value] : entries) builder.set(key, value);
    return builder.build();
}

TEST_F(UserDefaultsStorage, ReadsEachStoredFormAsItsType)
{
    const ValueRef one = Int(NumberType::SInt32, 1);
    // bool: a boolean or a number, never a string.
    EXPECT_EQ(ReadAs<bool>(one), true);
    EXPECT_EQ(ReadAs<bool>(Int(NumberType::SInt8, 0)), false);
    EXPECT_EQ(ReadAs<bool>(Int(NumberType::SInt64, 2)), true);
    // The whole part decides: 0.5 has a whole part of 0 and reads as false, while the 2 above is
    // not zero and reads as true.
    EXPECT_EQ(ReadAs<bool>(Number::CreateDouble(0.5)), false);
    EXPECT_EQ(ReadAs<bool>(platform::Boolean::True()), true);
    EXPECT_EQ(ReadAs<bool>(platform::MakeString("1")), boost::none);
    // Numbers of any width are cut to the type's width.
    EXPECT_EQ(ReadAs<unsigned int>(Int(NumberType::SInt64, -1)), 4294967295u);
    // Gives the same result as -1 above, because the low 32 bits of both numbers are all ones.
    EXPECT_EQ(ReadAs<unsigned int>(Int(NumberType::SInt64, 4294967295)), 4294967295u);
    // 65536 is 0x10000, whose low 16 bits are zero. The expected value is wrapped because Boost
    // compares an optional<T> with a T, and a plain 0 is an int.
    EXPECT_EQ(ReadAs<unsigned short>(Int(NumberType::SInt32, 65536)), boost::optional<unsigned short>(0));
    EXPECT_EQ(ReadAs<unsigned short>(Int(NumberType::SInt32, 65535)), boost::optional<unsigned short>(65535));
    // 70000 - 65536 is 4464, the low 16 bits of the stored number. A number out of range is cut,
    // not refused.
    EXPECT_EQ(ReadAs<short>(Int(NumberType::SInt32, 70000)), boost::optional<short>(70000 - 65536));
    // The fraction is dropped, not rounded, so 1.9 gives 1 and not 2.
    EXPECT_EQ(ReadAs<int>(Number::CreateDouble(1.9)), 1);
    EXPECT_EQ(ReadAs<long long>(Int(NumberType::SInt16, -5)), boost::optional<long long>(-5));
    EXPECT_EQ(ReadAs<double>(Int(NumberType::SInt32, 3)), 3.0);
    EXPECT_EQ(ReadAs<int>(platform::MakeString("7")), boost::none);
    // The rule works in one direction: a bool can be read from a number, but an int is not read
    // from a boolean.
    EXPECT_EQ(ReadAs<int>(platform::Boolean::True()), boost::none);
    // A rectangle needs all four coordinates as numbers.
    const auto n = [](int64_t v) { return Int(NumberType::SInt32, v); };
    // The coordinates are cut to 16 bits like any short, so Right becomes 4464. Unknown keys do
    // not spoil the rectangle.
    EXPECT_EQ(ReadAs<Rect>(RectDictionary({{"Top", n(1)}, {"Left", n(2)}, {"Bottom", n(3)}, {"Right", n(70000)},
                                           {"Other", platform::MakeString("ignored")}})),
              (Rect{1, 2, 3, static_cast<int16_t>(70000 - 65536)}));
    // One missing coordinate refuses the whole rectangle; no default is filled in.
    EXPECT_EQ(ReadAs<Rect>(RectDictionary({{"Top", n(1)}, {"Left", n(2)}, {"Bottom", n(3)}})), boost::none);
    EXPECT_EQ(ReadAs<Rect>(RectDictionary({{"Top", platform::MakeString("1")}, {"Left", n(2)}, {"Bottom", n(3)},
                                           {"Right", n(4)}})),
              boost::none);
    EXPECT_EQ(ReadAs<Rect>(n(1)), boost::none);
    // Text: a string, or data byte for byte.
    EXPECT_EQ(ReadAs<std::string>(platform::MakeString("caf\xC3\xA9")), std::string("caf\xC3\xA9"));
    // The length 3 is given explicitly because construction from a plain literal would stop at the
    // NUL and keep just the first letter.
    EXPECT_EQ(ReadAs<std::string>(platform::Data::Create(std::string_view("a\0b", 3))), std::string("a\0b", 3));
    EXPECT_EQ(ReadAs<std::string>(one), boost::none);
    // A missing key reads as nothing.
    EXPECT_EQ(UserDefaultsPreferenceStorage<int>("Missing", kDomain, true).Read(), boost::none);
}

// Writes through a storage but fetches the raw value from the domain, so a test sees the stored
// kind and width and not what Read would convert them to.
template <class T>
ValueRef Written(const T& value)
{
    UserDefaultsPreferenceStorage<T>("Written", kDomain, true).Write(value);
    return Domain().copyValue("Written");
}

void ExpectNumber(const ValueRef& stored, NumberType type, int64_t value)
{
    auto number = platform::As<Number>(stored);
    // Stops this helper before a null number is used. The calling test carries on, since
    // ASSERT_TRUE returns from the current function only.
    ASSERT_TRUE(number);
    EXPECT_EQ(number->type(), type);
    EXPECT_EQ(number->toInt64(), value);
}

TEST_F(UserDefaultsStorage, WritesEachTypeInItsStoredForm)
{
    ExpectNumber(Written<short>(-2), NumberType::SInt16, -2);
    // 65535 is above 32767, the largest signed 16-bit number, so unsigned short is stored in the
    // next wider signed type. Unsigned int moves up to 64 bits below for the same reason.
    ExpectNumber(Written<unsigned short>(65535), NumberType::SInt32, 65535);
    ExpectNumber(Written<int>(-70000), NumberType::SInt32, -70000);
    ExpectNumber(Written<unsigned int>(4294967295u), NumberType::SInt64, 4294967295);
    ExpectNumber(Written<long long>(-(1LL << 40)), NumberType::SInt64, -(1LL << 40));
    auto real = platform::As<Number>(Written<double>(2.5));
    ASSERT_TRUE(real);
    EXPECT_EQ(real->type(), NumberType::Float64);
    EXPECT_EQ(real->toDouble(), 2.5);
    // A bool is stored as a boolean and not as the number 1, which keeps its type visible to other
    // readers of the file.
    EXPECT_EQ(Written<bool>(true), platform::Boolean::True());

    auto rect = platform::As<platform::Dictionary>(Written<Rect>(Rect{10, 20, -30, 40}));
    ASSERT_TRUE(rect);
    // Together with the four lookups below, the size shows that no other key is written.
    EXPECT_EQ(rect->size(), 4u);
    ExpectNumber(rect->find("Top"), NumberType::SInt16, 10);
    ExpectNumber(rect->find("Left"), NumberType::SInt16, 20);
    ExpectNumber(rect->find("Bottom"), NumberType::SInt16, -30);
    ExpectNumber(rect->find("Right"), NumberType::SInt16, 40);

    EXPECT_TRUE(platform::As<platform::String>(Written<std::string>("no NUL here")));
    // The embedded NUL selects data instead of a string, and all three bytes must survive.
    auto withNul = platform::As<platform::Data>(Written<std::string>(std::string("a\0b", 3)));
    ASSERT_TRUE(withNul);
    EXPECT_EQ(withNul->view(), std::string_view("a\0b", 3));
    // Text that is not UTF-8 is kept as data rather than lost.
    auto notUTF8 = platform::As<platform::Data>(Written<std::string>("caf\xE9"));
    ASSERT_TRUE(notUTF8);
    // In UTF-8 the byte E9 starts a three-byte sequence, and here nothing follows it. Kept as
    // data, the text comes back as the same four bytes.
    EXPECT_EQ(UserDefaultsPreferenceStorage<std::string>("Written", kDomain, true).Read(), std::string("caf\xE9"));
}

// Runs Python's plistlib on the domain file and returns "key type value" lines.
std::map<std::string, std::string> ReadWithPlistlib(const std::filesystem::path& file)
{
    // Bytes are printed as hex so that a NUL survives the trip through text output, and
    // dictionaries are sorted to give a fixed order. The type name comes from d[k] because v may
    // already have been replaced.
    const std::string script =
        "import plistlib, sys\n"
        "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
        "for k in sorted(d):\n"
        "    v = d[k]\n"
        "    if isinstance(v, bytes): v = v.hex()\n"
        "    elif isinstance(v, dict): v = sorted((a, type(b).__name__, b) for a, b in v.items())\n"
        "    print(k, type(d[k]).__name__, v)\n";
    auto scriptFile = test_support::MakeScratchFolder("plistlib") / "read.py";
    test_support::WriteFile(scriptFile, script);
    auto result = test_support::RunCommand("/usr/bin/python3 " + scriptFile.string() + " " + file.string());
    EXPECT_EQ(result.status, 0) << "python3 with plistlib is needed: apt-get install python3";
    std::map<std::string, std::string> lines;
    std::istringstream in(result.output);
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first blank only, so values that contain blanks stay whole, as the printed
        // rectangle does; keys must not contain one. A line without a blank maps to itself, since
        // npos + 1 wraps to 0.
        auto blank = line.find(' ');
        lines[line.substr(0, blank)] = line.substr(blank + 1);
    }
    return lines;
}

// Covers the path to disk: the storages write to the domain, one synchronization produces the
// file, and a separate program reports the types it finds there.
TEST_F(UserDefaultsStorage, PythonReadsWhatTheStoragesWroteWithTheirTypes)
{
    UserDefaultsPreferenceStorage<short>("Short", kDomain, true).Write(-2);
    UserDefaultsPreferenceStorage<unsigned short>("UnsignedShort", kDomain, true).Write(65535);
    UserDefaultsPreferenceStorage<int>("Int", kDomain, true).Write(-70000);
    UserDefaultsPreferenceStorage<unsigned int>("UnsignedInt", kDomain, true).Write(4294967295u);
    UserDefaultsPreferenceStorage<long long>("LongLong", kDomain, true).Write(1LL << 40);
    UserDefaultsPreferenceStorage<double>("Double", kDomain, true).Write(0.25);
    UserDefaultsPreferenceStorage<bool>("Bool", kDomain, true).Write(true);
    UserDefaultsPreferenceStorage<Rect>("Frame", kDomain, true).Write(Rect{1, 2, 300, -4});
    UserDefaultsPreferenceStorage<std::string>("Text", kDomain, true).Write("caf\xC3\xA9");
    UserDefaultsPreferenceStorage<std::string>("TextWithNul", kDomain, true).Write(std::string("a\0b", 3));
    // One call is enough for all the keys, because the storages share a domain and the domain is
    // saved as a whole.
    UserDefaultsPreferenceStorage<int>("Int", kDomain, true).Synchronize();

    auto lines = ReadWithPlistlib(Domain().filePath());
    // Looking up a key that was not printed gives an empty string, so a missing value fails its
    // expectation without ending the test.
    EXPECT_EQ(lines["Short"], "int -2");
    EXPECT_EQ(lines["UnsignedShort"], "int 65535");
    EXPECT_EQ(lines["Int"], "int -70000");
    EXPECT_EQ(lines["UnsignedInt"], "int 4294967295");
    EXPECT_EQ(lines["LongLong"], "int 1099511627776");
    EXPECT_EQ(lines["Double"], "float 0.25");
    EXPECT_EQ(lines["Bool"], "bool True");
    // The script sorts the coordinates by name, which is why Bottom comes first.
    EXPECT_EQ(lines["Frame"],
              "dict [('Bottom', 'int', 300), ('Left', 'int', 2), ('Right', 'int', -4), ('Top', 'int', 1)]");
    EXPECT_EQ(lines["Text"], "str caf\xC3\xA9");
    // 61, 00 and 62 are the hex codes of a, NUL and b.
    EXPECT_EQ(lines["TextWithNul"], "bytes 610062");
}

// Covers the opposite direction, with values that the storages did not write themselves, such as a
// negative number under an unsigned key.
TEST_F(UserDefaultsStorage, ReadsABinaryPropertyListWrittenByPython)
{
    // The doubled backslashes leave the escapes for Python to interpret, so the script contains
    // neither a raw NUL nor a non-ASCII letter.
    const std::string script =
        "import plistlib, sys\n"
        "d = {'Short': -2, 'UnsignedInt': 4294967295, 'NegativeUnsigned': -1, 'LongLong': 1 << 40,\n"
        "     'Double': 0.25, 'Bool': False, 'BoolAsNumber': 1, 'BoolAsString': '1',\n"
        "     'Frame': {'Top': 1, 'Left': 2, 'Bottom': 300, 'Right': -4},\n"
        "     'Text': 'caf\\u00e9', 'TextWithNul': b'a\\x00b'}\n"
        "plistlib.dump(d, open(sys.argv[1], 'wb'), fmt=plistlib.FMT_BINARY)\n";
    auto scriptFile = test_support::MakeScratchFolder("plistlib") / "write.py";
    test_support::WriteFile(scriptFile, script);
    const auto file = Domain().filePath();
    // Python's open creates a file but not its folder, and nothing has been saved in this domain
    // yet.
    std::filesystem::create_directories(file.parent_path());
    ASSERT_EQ(test_support::RunCommand("/usr/bin/python3 " + scriptFile.string() + " " + file.string()).status, 0);
    // Confirms that the file is in the binary form, so the reads below do not pass by way of an
    // XML file.
    ASSERT_EQ(test_support::ReadFile(file).substr(0, 8), "bplist00");
    platform::UserDefaults::ResetAllForTesting();  // as a new process would

    EXPECT_EQ(UserDefaultsPreferenceStorage<short>("Short", kDomain, true).Read(), boost::optional<short>(-2));
    EXPECT_EQ(UserDefaultsPreferenceStorage<unsigned int>("UnsignedInt", kDomain, true).Read(), 4294967295u);
    // Python stored -1 as a signed number; cutting it to 32 bits leaves all ones, which is
    // 4294967295 unsigned.
    EXPECT_EQ(UserDefaultsPreferenceStorage<unsigned int>("NegativeUnsigned", kDomain, true).Read(), 4294967295u);
    EXPECT_EQ(UserDefaultsPreferenceStorage<long long>("LongLong", kDomain, true).Read(), boost::optional<long long>(1LL << 40));
    EXPECT_EQ(UserDefaultsPreferenceStorage<double>("Double", kDomain, true).Read(), 0.25);
    EXPECT_EQ(UserDefaultsPreferenceStorage<bool>("Bool", kDomain, true).Read(), false);
    EXPECT_EQ(UserDefaultsPreferenceStorage<bool>("BoolAsNumber", kDomain, true).Read(), true);
    EXPECT_EQ(UserDefaultsPreferenceStorage<bool>("BoolAsString", kDomain, true).Read(), boost::none);
    EXPECT_EQ(UserDefaultsPreferenceStorage<Rect>("Frame", kDomain, true).Read(), (Rect{1, 2, 300, -4}));
    EXPECT_EQ(UserDefaultsPreferenceStorage<std::string>("Text", kDomain, true).Read(), std::string("caf\xC3\xA9"));
    EXPECT_EQ(UserDefaultsPreferenceStorage<std::string>("TextWithNul", kDomain, true).Read(),
              std::string("a\0b", 3));
}

// Returns the excluded keys in stored order. A missing list or a value that is not an array gives
// an empty result, and an entry that is not a string appears as a marker so that a test would
// notice it.
std::vector<std::string> SyncList()
{
    std::vector<std::string> entries;
    if (auto list = platform::As<platform::Array>(Domain().copyValue(kExcludeSyncKeysKey))) {
        for (const auto& entry : *list) {
            auto text = platform::As<platform::String>(entry);
            entries.push_back(text ? text->utf8() : "<not a string>");
        }
    }
    return entries;
}

TEST_F(UserDefaultsStorage, ExcludingAKeyFromSyncListsItOnce)
{
    ExcludePreferenceKeyFromSync("LastRun", kDomain);
    EXPECT_EQ(SyncList(), std::vector<std::string>{"LastRun"});
    // Repeats the first call: a key already listed must not be added twice. The new key after it
    // goes to the end of the list.
    ExcludePreferenceKeyFromSync("LastRun", kDomain);
    ExcludePreferenceKeyFromSync("UpdateNextCheck", kDomain);
    EXPECT_EQ(SyncList(), (std::vector<std::string>{"LastRun", "UpdateNextCheck"}));
    // A value of another kind is replaced by a new list.
    Domain().setValue(kExcludeSyncKeysKey, platform::MakeString("not a list"));
    ExcludePreferenceKeyFromSync("LastRun", kDomain);
    EXPECT_EQ(SyncList(), std::vector<std::string>{"LastRun"});
}

TEST_F(UserDefaultsStorage, IncludingAKeyInSyncRewritesTheListOnlyWhenItChanges)
{
    IncludePreferenceKeyInSync("CacheTimeout", kDomain);
    EXPECT_FALSE(Domain().copyValue(kExcludeSyncKeysKey)) << "no list, nothing written";

    // Every entry is a string and the key is not among them, so there is nothing to change.
    auto strings = platform::Array::Create({platform::MakeString("LastRun"), platform::MakeString("Other")});
    Domain().setValue(kExcludeSyncKeysKey, strings);
    IncludePreferenceKeyInSync("CacheTimeout", kDomain);
    EXPECT_EQ(Domain().copyValue(kExcludeSyncKeysKey), ValueRef(strings)) << "the same list, not rewritten";

    // The number makes this list need cleaning. The next call rewrites it although its own key is
    // not listed, and the call after that removes a key that is.
    Domain().setValue(kExcludeSyncKeysKey, platform::Array::Create({platform::MakeString("LastRun"),
                                                                    platform::MakeInt(3),
                                                                    platform::MakeString("CacheTimeout")}));
    IncludePreferenceKeyInSync("Unlisted", kDomain);
    EXPECT_EQ(SyncList(), (std::vector<std::string>{"LastRun", "CacheTimeout"})) << "non-strings are dropped";
    IncludePreferenceKeyInSync("CacheTimeout", kDomain);
    EXPECT_EQ(SyncList(), std::vector<std::string>{"LastRun"});
}

TEST_F(UserDefaultsStorage, AStorageEditsTheSyncListWhenFirstUsed)
{
    // The last argument says whether the key takes part in sync; false puts it on the exclusion
    // list.
    UserDefaultsPreferenceStorage<int> excluded("UpdateNextCheck", kDomain, false);
    EXPECT_TRUE(SyncList().empty()) << "building a storage touches no store";
    // Copied before first use, so the copy still has the edit of the list to do. Reading it twice
    // must leave a single entry.
    UserDefaultsPreferenceStorage<int> copy(excluded);
    (void)copy.Read();
    (void)copy.Read();
    EXPECT_EQ(SyncList(), std::vector<std::string>{"UpdateNextCheck"});
    UserDefaultsPreferenceStorage<int> included("UpdateNextCheck", kDomain, true);
    // A write counts as first use just as a read does. This storage wants the key in sync, so it
    // takes the entry out again.
    included.Write(5);
    EXPECT_TRUE(SyncList().empty());
}

constexpr uint32_t kPREF = 0x50524546;

// Reads one resource at many offsets, with fields that overlap, to show that an offset counts
// bytes and needs no alignment.
TEST(ResourceStorage, ReadsBigEndianValuesAtTheirOffsets)
{
    // The fields start at offset 0 (01 02), 2 (FF FE) and 4 (00 00 00 2A), followed by the single
    // bytes 1, 0 and 2 at 8, 9 and 10.
    std::string bytes = {'\x01', '\x02', '\xFF', '\xFE', '\x00', '\x00', '\x00', '\x2A', '\x01', '\x00', '\x02'};
    // The length 8 must be passed because the literal begins with a NUL and would otherwise add
    // nothing.
    bytes += std::string("\x00\x0A\x00\x14\x01\x2C\xFF\xF6", 8);  // Rect 10, 20, 300, -10 at 11
    // The storages are given a type, a number and an offset but no file, so this object has to
    // stay alive during the reads below.
    Utilities::ScopedResourceFile file(
        *Utilities::ResourceMap::Parse(test_support::BuildResourceFork({{kPREF, 128, bytes}})));

    EXPECT_EQ(ResourcePreferenceStorage<short>(kPREF, 128, 0, true).Read(), boost::optional<short>(0x0102));
    // The same two bytes FF FE read as -2 when signed and as 65534 when unsigned, as the next line
    // checks.
    EXPECT_EQ(ResourcePreferenceStorage<short>(kPREF, 128, 2, true).Read(), boost::optional<short>(-2));
    EXPECT_EQ(ResourcePreferenceStorage<unsigned short>(kPREF, 128, 2, true).Read(), boost::optional<unsigned short>(0xFFFE));
    EXPECT_EQ(ResourcePreferenceStorage<int>(kPREF, 128, 4, true).Read(), 42);
    // The four bytes from offset 2 are FF FE 00 00: the short and the first half of the int that
    // follows it.
    EXPECT_EQ(ResourcePreferenceStorage<unsigned int>(kPREF, 128, 2, true).Read(), 0xFFFE0000u);
    EXPECT_EQ(ResourcePreferenceStorage<long long>(kPREF, 128, 0, true).Read(), boost::optional<long long>(0x0102FFFE0000002ALL));
    EXPECT_EQ(ResourcePreferenceStorage<bool>(kPREF, 128, 8, true).Read(), true);
    EXPECT_EQ(ResourcePreferenceStorage<bool>(kPREF, 128, 9, true).Read(), false);
    // Stricter than the user defaults, where the number 2 reads as true: here a byte must be 0 or
    // 1.
    EXPECT_EQ(ResourcePreferenceStorage<bool>(kPREF, 128, 10, true).Read(), boost::none) << "a byte of 2";
    EXPECT_EQ(ResourcePreferenceStorage<Rect>(kPREF, 128, 11, true).Read(), (Rect{10, 20, 300, -10}));
    // The resource has 19 bytes and a rectangle takes 8. From offset 11 it ends exactly at 19,
    // while from offset 12 it would need a twentieth byte.
    EXPECT_EQ(ResourcePreferenceStorage<Rect>(kPREF, 128, 12, true).Read(), boost::none) << "one byte short";
    EXPECT_EQ(ResourcePreferenceStorage<int>(kPREF, 129, 0, true).Read(), boost::none) << "no such resource";
    EXPECT_FALSE(ResourcePreferenceStorage<int>(kPREF, 128, 0, true).IsWritable());
}

TEST(OtherStorages, ConstantsAlwaysAndTransientsNeverYieldAndNeitherIsWritable)
{
    ConstantDefaultPreferenceStorage<std::string> constant("default");
    EXPECT_EQ(constant.Read(), std::string("default"));
    EXPECT_FALSE(constant.IsWritable());
    TransientPreferenceStorage<bool> transient;
    // Having no value lets a chain of storages move on to the next one.
    EXPECT_EQ(transient.Read(), boost::none);
    EXPECT_FALSE(transient.IsWritable());
    // Writing to them is a programming error, reported as a failed assertion.
    EXPECT_THROW(constant.Write("x"), std::logic_error);
    EXPECT_THROW(transient.Write(true), std::logic_error);
}

}  // namespace
