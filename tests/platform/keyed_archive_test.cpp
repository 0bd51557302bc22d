/*
 * Decodes keyed archives made from short Python sources and checks the objects or the error that
 * come back. A source sets either root, a graph of objects to archive, or plist, the raw layout of
 * $top and $objects, which allows damage that a graph cannot express. Unarchive() turns the source
 * into bytes and decodes them with Probe as the one class registered here. Every test repeats its
 * cases in the binary and the XML form and puts the form into the trace.
 */
#include "platform/keyed_archive.h"

#include "support/keyed_archive_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace platform;

namespace {

using keyed_archive_fixture::FormName;
using keyed_archive_fixture::kBinaryAndXml;

// A class of the test's own: two numbers, two objects.
struct Probe final : ArchivedObject {
    // The decoder assigns all four fields, so a zero or null seen by a test comes from the coder's
    // answer for an absent key and not from these initialisers.
    int32_t number = 0;
    bool flag = false;
    ArchivedObjectPtr first;
    ArchivedObjectPtr second;
};

// Arrays, dictionaries and strings are not registered here, so the tests that read them rely on
// the unarchiver's own decoding of those classes.
KeyedArchiveClasses ProbeClasses()
{
    KeyedArchiveClasses classes;
    // Decoding a field that refers to another probe comes back into this function, one level
    // deeper per link. The probe is handed over only after its fields are decoded, so a probe that
    // refers to itself has no finished object to point to; the damaged cases expect an error for
    // that.
    classes.add("Probe", [](KeyedDecoder& coder) -> ArchivedObjectPtr {
        auto probe = std::make_shared<Probe>();
        probe->number = coder.decodeIntForKey("number");
        probe->flag = coder.decodeBoolForKey("flag");
        probe->first = coder.decodeObjectForKey("first");
        probe->second = coder.decodeObjectForKey("second");
        return probe;
    });
    return classes;
}

KeyedArchiveResult Unarchive(const std::string& source, bool binary)
{
    // The class table is built anew for each call, so no case can affect the next through it.
    return UnarchiveObject(keyed_archive_fixture::ArchiveBytes(source, binary), ProbeClasses());
}

// Gives null for a null object as well as for one of another class, so callers assert the result
// before they use it.
std::shared_ptr<const Probe> AsProbe(const ArchivedObjectPtr& object)
{
    return std::dynamic_pointer_cast<const Probe>(object);
}

// A chain of probes, each holding the next in "first", the last holding
// null: written out flat, as deep as it may be.
std::string Chain(size_t length)
{
    // With n = 2 the objects are: 0 '$null', 1 the class, 2 a probe whose "first" is UID(3), 3 a
    // probe whose "first" is UID(4), and 4 '$null'. The offset of 3 is the two leading objects
    // plus one for the next link.
    return "n = " + std::to_string(length) +
           "\nplist = {'$top': {'root': UID(2)}, '$objects': ['$null', {'$classname': 'Probe'}] + "
           "[{'$class': UID(1), 'first': UID(i + 3)} for i in range(n)] + ['$null']}";
}

TEST(KeyedArchive, NumbersAndFlagsReadWithTheirDefaults)
{
    struct Case {
        const char* fields;
        int32_t number;
        bool flag;
    };
    // Absent keys give 0 and false. A real is cut toward zero for a number, so -3.9 gives -3, but
    // a flag is true for anything other than zero, so 0.5 is true and is not cut to 0 first. A
    // boolean read as a number gives 1.
    const Case cases[] = {
        {"", 0, false},
        {"number=7, flag=True", 7, true},
        {"number=-2147483648, flag=False", INT32_MIN, false},
        {"number=2147483647, flag=1", INT32_MAX, true},
        {"number=True, flag=0", 1, false},
        {"number=-3.9, flag=0.5", -3, true},
    };
    for (bool binary : kBinaryAndXml) {
        for (const auto& [fields, number, flag] : cases) {
            SCOPED_TRACE(std::string(FormName(binary)) + ": " + fields);
            auto result = Unarchive(std::string("root = Obj('Probe', ") + fields + ")", binary);
            ASSERT_TRUE(result) << result.error;
            auto probe = AsProbe(result.object);
            ASSERT_TRUE(probe);
            EXPECT_EQ(probe->number, number);
            EXPECT_EQ(probe->flag, flag);
            // No row sets "first", so an absent object key has to read as null without failing the
            // decoding.
            EXPECT_FALSE(probe->first);
        }
    }
}

TEST(KeyedArchive, ArraysDictionariesAndStringsOfTheArchive)
{
    for (bool binary : kBinaryAndXml) {
        SCOPED_TRACE(FormName(binary));
        auto result = Unarchive("root = Obj('Probe', first=['plain', Text('own class'), {'key': Number(5)}], "
                                "second=None)",
                                binary);
        ASSERT_TRUE(result) << result.error;
        auto probe = AsProbe(result.object);
        ASSERT_TRUE(probe);
        EXPECT_FALSE(probe->second);
        auto array = std::dynamic_pointer_cast<const ArchivedArray>(probe->first);
        ASSERT_TRUE(array);
        ASSERT_EQ(array->items().size(), 3u);
        // The first item is a bare string and the second an object with a class of its own;
        // ArchivedText() has to read both alike.
        EXPECT_EQ(ArchivedText(array->items()[0]), "plain");
        EXPECT_EQ(ArchivedText(array->items()[1]), "own class");
        auto dictionary = std::dynamic_pointer_cast<const ArchivedDictionary>(array->items()[2]);
        ASSERT_TRUE(dictionary);
        ASSERT_EQ(dictionary->entries().size(), 1u);
        EXPECT_EQ(ArchivedText(dictionary->entries()[0].first), "key");
        auto number = std::dynamic_pointer_cast<const ArchivedValue>(dictionary->entries()[0].second);
        ASSERT_TRUE(number);
        EXPECT_TRUE(Equal(number->value(), MakeInt(5)));
    }
}

TEST(KeyedArchive, AnObjectReferredToTwiceIsDecodedOnce)
{
    for (bool binary : kBinaryAndXml) {
        SCOPED_TRACE(FormName(binary));
        auto result = Unarchive("shared = Obj('Probe', number=1)\nroot = Obj('Probe', first=shared, second=shared)",
                                binary);
        ASSERT_TRUE(result) << result.error;
        auto probe = AsProbe(result.object);
        // Without the check on "first", two null fields would pass the comparison below.
        ASSERT_TRUE(probe && probe->first);
        // Compares addresses, since two separate decodings would hold equal numbers and still be
        // different objects.
        EXPECT_EQ(probe->first.get(), probe->second.get());
    }
}

TEST(KeyedArchive, NoTopObjectIsNull)
{
    const char* sources[] = {
        "plist = {'$top': {}, '$objects': ['$null']}",
        "root = None",
    };
    for (bool binary : kBinaryAndXml) {
        for (const char* source : sources) {
            SCOPED_TRACE(std::string(FormName(binary)) + ": " + source);
            auto result = Unarchive(source, binary);
            // Success and a null object go together here, so a caller has to test the object apart
            // from the result.
            EXPECT_TRUE(result) << result.error;
            EXPECT_FALSE(result.object);
        }
    }
}

TEST(KeyedArchive, ObjectsNestUpToTheLimit)
{
    for (bool binary : kBinaryAndXml) {
        SCOPED_TRACE(FormName(binary));
        // The limit counts the probes in the chain: exactly that many decode, and one more is
        // refused. Testing both sides shows a count that is off by one.
        auto deepest = Unarchive(Chain(kMaxKeyedArchiveNesting), binary);
        EXPECT_TRUE(deepest) << deepest.error;
        EXPECT_FALSE(Unarchive(Chain(kMaxKeyedArchiveNesting + 1), binary));
    }
}

TEST(KeyedArchive, DamagedArchivesAreErrorsNotCrashes)
{
    // Several rows sit just past a rule the other tests rely on. 2**31 is one above the largest
    // 32-bit number and is refused, not wrapped. A null field is allowed, but a null inside an
    // array is not. The unequal dictionary has one key and no object. References such as UID(9)
    // point beyond the end of $objects, and the two cycles reach the same probe again directly and
    // by way of an array.
    const std::pair<const char*, std::string> cases[] = {
        {"no $top", "plist = {'$objects': ['$null']}"},
        {"$top not a dictionary", "plist = {'$top': [UID(0)], '$objects': ['$null']}"},
        {"no $objects", "plist = {'$top': {'root': UID(1)}}"},
        {"reference out of range", "plist = {'$top': {'root': UID(9)}, '$objects': ['$null']}"},
        {"object holding itself", "p = Obj('Probe')\np.fields['first'] = p\nroot = p"},
        {"cycle through an array", "p = Obj('Probe')\np.fields['second'] = [p]\nroot = p"},
        {"class nobody decodes", "root = Obj('Unknown')"},
        {"no $class", "plist = {'$top': {'root': UID(1)}, '$objects': ['$null', {'number': 1}]}"},
        {"class out of range", "plist = {'$top': {'root': UID(1)}, '$objects': ['$null', {'$class': UID(7)}]}"},
        {"class without $classname",
         "plist = {'$top': {'root': UID(1)}, '$objects': ['$null', {'$class': UID(2)}, {'$classes': []}]}"},
        {"object stored as an array", "plist = {'$top': {'root': UID(1)}, '$objects': ['$null', [1, 2]]}"},
        {"field not a reference",
         "plist = {'$top': {'root': UID(1)}, '$objects': ['$null', {'$class': UID(2), 'first': 'inline'}, "
         "{'$classname': 'Probe'}]}"},
        {"number beyond 32 bits", "root = Obj('Probe', number=2**31)"},
        {"flag that is a text",
         "plist = {'$top': {'root': UID(1)}, '$objects': ['$null', {'$class': UID(2), 'flag': 'yes'}, "
         "{'$classname': 'Probe'}]}"},
        {"array holding null", "root = Obj('Probe', first=[None])"},
        {"string without text",
         "plist = {'$top': {'root': UID(1)}, '$objects': ['$null', {'$class': UID(2)}, "
         "{'$classname': 'NSString'}]}"},
        {"dictionary of unequal keys and objects",
         "plist = {'$top': {'root': UID(1)}, '$objects': ['$null', {'$class': UID(2), 'NS.keys': [UID(3)], "
         "'NS.objects': []}, {'$classname': 'NSDictionary'}, 'k']}"},
    };
    for (bool binary : kBinaryAndXml) {
        for (const auto& [name, source] : cases) {
            SCOPED_TRACE(std::string(FormName(binary)) + ": " + name);
            auto result = Unarchive(source, binary);
            EXPECT_FALSE(result);
            // A failure has to bring a message and must not hand out a partly decoded object.
            EXPECT_FALSE(result.error.empty());
            EXPECT_FALSE(result.object);
        }
    }
}

}  // namespace
