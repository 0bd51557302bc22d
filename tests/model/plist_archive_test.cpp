#include "model/plist_iarchive.h"
#include "model/plist_oarchive.h"

#include "platform/property_list.h"
#include "support/test_home.h"

#include <boost/serialization/version.hpp>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace Utilities::serialization;
using boost::serialization::make_nvp;
using platform::ValueRef;

namespace {

struct Child {
    std::string name;
    template <class Archive>
    void serialize(Archive& archive, unsigned)
    {
        archive & make_nvp("Name", name);
    }
};

template <int Version>
struct Entry {
    std::string name;
    boost::optional<unsigned long long> size;
    std::vector<Child> children;
    template <class Archive>
    void serialize(Archive& archive, unsigned)
    {
        archive & make_nvp("Name", name);
        archive & make_nvp("Size", size);
        archive & make_nvp("Children", children);
    }
};

struct Flags {
    boost::logic::tribool folder = boost::logic::indeterminate;
    boost::logic::tribool alias = boost::logic::indeterminate;
    unsigned int bits = 0;
    short small = 0;
    template <class Archive>
    void serialize(Archive& archive, unsigned)
    {
        archive & make_nvp("Folder", folder);
        archive & make_nvp("Alias", alias);
        archive & make_nvp("Bits", bits);
        archive & make_nvp("Small", small);
    }
};

// Two optionals of one class.
struct TwoSizes {
    boost::optional<unsigned long long> first;
    boost::optional<unsigned long long> second;
    template <class Archive>
    void serialize(Archive& archive, unsigned)
    {
        archive & make_nvp("First", first);
        archive & make_nvp("Second", second);
    }
};

}  // namespace

BOOST_CLASS_VERSION(Entry<3>, 3)

namespace {

ValueRef Dict(platform::Dictionary::Map entries)
{
    return platform::Dictionary::Create(std::move(entries));
}
ValueRef Arr(std::vector<ValueRef> items)
{
    return platform::Array::Create(std::move(items));
}
ValueRef Str(const char* text)
{
    return platform::MakeString(text);
}

template <class T>
ValueRef Save(ERepresentation root, const char* name, const T& value)
{
    plist_oarchive archive(root);
    archive << make_nvp(name, value);
    return archive.GetPropertyList();
}

template <class T>
T Load(const ValueRef& plist, const char* name)
{
    T value{};
    plist_iarchive archive(plist);
    archive >> make_nvp(name, value);
    return value;
}

template <int Version>
Entry<Version> Example(bool withSize)
{
    Entry<Version> entry{"alpha", {}, {{"beta"}, {"gamma"}}};
    if (withSize) entry.size = 42;
    return entry;
}

// What python3's plistlib makes of a property-list file, as sorted JSON.
std::string PlistlibReading(const std::filesystem::path& file)
{
    const auto result = test_support::RunCommand(
        "/usr/bin/python3 -c 'import json, plistlib, sys; "
        "print(json.dumps(plistlib.load(open(sys.argv[1], \"rb\")), sort_keys=True))' " +
        file.string());
    EXPECT_EQ(result.status, 0) << "python3 is needed: apt-get install python3";
    return result.output;
}

}  // namespace

TEST(PlistArchive, WorkedExampleHasTheDocumentedShape)
{
    const ValueRef plist = Save(rep_Dictionary, "Entry", Example<0>(true));
    const ValueRef expected = Dict({
        {"__bs_metadata", Dict({{"1", Dict({{"version", platform::Number::CreateInt32(1)}})}})},
        {"Entry", Dict({{"Name", Str("alpha")},
                        {"Size", Arr({platform::MakeBool(true), platform::Number::CreateInt64(42)})},
                        {"Children", Arr({Dict({{"Name", Str("beta")}}), Dict({{"Name", Str("gamma")}})})}})},
    });
    EXPECT_TRUE(platform::Equal(plist, expected));

    // The number types are the archive's: int for versions, long long for the value.
    const auto root = platform::As<platform::Dictionary>(plist);
    const auto metadata = platform::As<platform::Dictionary>(root->find("__bs_metadata"));
    const auto version = platform::As<platform::Number>(
        platform::As<platform::Dictionary>(metadata->find("1"))->find("version"));
    EXPECT_EQ(version->type(), platform::NumberType::SInt32);
    const auto size = platform::As<platform::Array>(
        platform::As<platform::Dictionary>(root->find("Entry"))->find("Size"));
    EXPECT_EQ(platform::As<platform::Number>(size->at(1))->type(), platform::NumberType::SInt64);
}

TEST(PlistArchive, WorkedExampleReadsInOutsideToolsAndBack)
{
    const ValueRef plist = Save(rep_Dictionary, "Entry", Example<0>(true));
    const std::string expected =
        R"({"Entry": {"Children": [{"Name": "beta"}, {"Name": "gamma"}], "Name": "alpha", "Size": [true, 42]}, )"
        R"("__bs_metadata": {"1": {"version": 1}}})"
        "\n";
    const auto folder = test_support::MakeScratchFolder("archive");
    for (auto format : {platform::PropertyListFormat::Xml, platform::PropertyListFormat::Binary}) {
        const bool xml = format == platform::PropertyListFormat::Xml;
        SCOPED_TRACE(xml ? "XML" : "binary");
        const auto file = folder / (xml ? "entry.xml.plist" : "entry.bin.plist");
        ASSERT_FALSE(platform::WritePropertyListFile(file, *plist, format));
        EXPECT_EQ(PlistlibReading(file), expected);

        // plistutil converts to the other format; both readers agree on it.
        const auto converted = folder / (xml ? "converted.bin.plist" : "converted.xml.plist");
        const auto result = test_support::RunCommand("plistutil -i " + file.string() + " -o " + converted.string() +
                                                     (xml ? " -f bin" : " -f xml"));
        ASSERT_EQ(result.status, 0) << "plistutil is needed: apt-get install libplist-utils";
        EXPECT_EQ(PlistlibReading(converted), expected);

        const auto reread = platform::ReadPropertyListFile(converted);
        ASSERT_TRUE(reread) << reread.error;
        const auto entry = Load<Entry<0>>(reread.value, "Entry");
        EXPECT_EQ(entry.name, "alpha");
        EXPECT_TRUE(entry.size && *entry.size == 42);
        ASSERT_EQ(entry.children.size(), 2u);
        EXPECT_EQ(entry.children[1].name, "gamma");
    }
}

TEST(PlistArchive, ClassVersionsAndEmptyOptionals)
{
    // A version-3 class adds its entry under its class number, 0; an empty
    // optional is the one value false.
    const ValueRef plist = Save(rep_Dictionary, "Entry", Example<3>(false));
    const auto root = platform::As<platform::Dictionary>(plist);
    EXPECT_TRUE(platform::Equal(root->find("__bs_metadata"),
                                Dict({{"0", Dict({{"version", platform::Number::CreateInt32(3)}})},
                                      {"1", Dict({{"version", platform::Number::CreateInt32(1)}})}})));
    EXPECT_TRUE(platform::Equal(platform::As<platform::Dictionary>(root->find("Entry"))->find("Size"),
                                Arr({platform::MakeBool(false)})));
    const auto entry = Load<Entry<3>>(plist, "Entry");
    EXPECT_FALSE(entry.size);
    EXPECT_EQ(entry.children.size(), 2u);

    // Without optionals nothing carries metadata.
    const ValueRef plain = Save(rep_Dictionary, "Child", Child{"x"});
    EXPECT_TRUE(platform::Equal(plain, Dict({{"Child", Dict({{"Name", Str("x")}})}})));
}

TEST(PlistArchive, WritingAllMetadataNumbersEveryObject)
{
    plist_oarchive archive(rep_Dictionary, true);
    const Child child{"x"};
    archive << make_nvp("Child", child);
    const ValueRef plist = archive.GetPropertyList();
    EXPECT_TRUE(platform::Equal(
        plist, Dict({{"__bs_metadata", Dict({{"0", Dict({{"version", platform::Number::CreateInt32(0)}})}})},
                     {"Child", Dict({{"__bs_metadata",
                                      Dict({{"class id", platform::Number::Create(platform::NumberType::SInt16, 0)}})},
                                     {"Name", Str("x")}})}})));
    EXPECT_EQ(Load<Child>(plist, "Child").name, "x");
}

TEST(PlistArchive, TriStatesAndNumbersRoundTrip)
{
    Flags flags;
    flags.folder = true;
    flags.bits = 0xFFFFFFFE;
    flags.small = -7;
    const ValueRef plist = Save(rep_Dictionary, "Flags", flags);
    // An indeterminate flag leaves no key; the unsigned value keeps its bits
    // as a negative int.
    EXPECT_TRUE(platform::Equal(plist, Dict({{"Flags", Dict({{"Folder", platform::MakeBool(true)},
                                                             {"Bits", platform::Number::CreateInt32(-2)},
                                                             {"Small", platform::Number::CreateInt32(-7)}})}})));
    const auto read = Load<Flags>(plist, "Flags");
    EXPECT_TRUE(read.folder == true);
    EXPECT_TRUE(boost::logic::indeterminate(read.alias));
    EXPECT_EQ(read.bits, 0xFFFFFFFEu);
    EXPECT_EQ(read.small, -7);

    // Outside a dictionary a tri-state is an array holding an optional boolean.
    const ValueRef list = Save(rep_Array, "Flag", boost::logic::tribool(false));
    EXPECT_TRUE(platform::Equal(
        list, Arr({Dict({{"1", Dict({{"version", platform::Number::CreateInt32(1)}})}, {"__bs_metadata", Str("")}}),
                   Arr({Arr({platform::MakeBool(true), platform::MakeBool(false)})})})));
    EXPECT_TRUE(Load<boost::logic::tribool>(list, "Flag") == false);
    EXPECT_TRUE(boost::logic::indeterminate(
        Load<boost::logic::tribool>(Save(rep_Array, "Flag", boost::logic::tribool(boost::logic::indeterminate)), "Flag")));
}

// Other writers leave out the metadata that gives an optional's version: the
// first optional reads its item version through its own class, a second of
// the same class (whose class information boost reads once) through none.
TEST(PlistArchive, OptionalsWithoutMetadataRead)
{
    const ValueRef yes = platform::MakeBool(true);
    const ValueRef plist = Dict({{"Pair", Dict({{"First", Arr({yes, platform::MakeInt(7)})},
                                                 {"Second", Arr({yes, platform::MakeInt(9)})}})}});
    const auto read = Load<TwoSizes>(plist, "Pair");
    EXPECT_TRUE(read.first && *read.first == 7u);
    EXPECT_TRUE(read.second && *read.second == 9u);
    const auto empty = Load<TwoSizes>(Dict({{"Pair", Dict({{"First", Arr({platform::MakeBool(false)})},
                                                        {"Second", Arr({yes, platform::MakeInt(1)})}})}}),
                                  "Pair");
    EXPECT_FALSE(empty.first);
    EXPECT_TRUE(empty.second && *empty.second == 1u);
}

TEST(PlistArchive, LoneValuesAndEmptyContainers)
{
    const ValueRef lone = Save(rep_Array, "Name", std::string("solo"));
    EXPECT_TRUE(platform::Equal(lone, Str("solo")));
    EXPECT_EQ(Load<std::string>(lone, "Name"), "solo");

    const ValueRef nested = Save(rep_Array, "Children", std::vector<Child>{});
    EXPECT_TRUE(platform::Equal(nested, Arr({Arr({})})));
    EXPECT_TRUE(Load<std::vector<Child>>(nested, "Children").empty());
}

TEST(PlistArchive, TextThatIsNotUTF8FailsTheSave)
{
    plist_oarchive archive(rep_Dictionary);
    const Child latin1{"caf\xE9"};
    EXPECT_THROW(archive << make_nvp("Child", latin1), std::invalid_argument);
}

TEST(PlistArchive, CollectionCountSkipsAPerObjectMetadataElement)
{
    const ValueRef marker = Dict({{"class id", platform::Number::Create(platform::NumberType::SInt16, 1)},
                                  {"__bs_metadata", Str("")}});
    const ValueRef plist =
        Dict({{"Children", Arr({marker, Dict({{"Name", Str("only")}})})}});
    const auto children = Load<std::vector<Child>>(plist, "Children");
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0].name, "only");
}

TEST(PlistArchive, MalformedInputFailsTheLoad)
{
    const ValueRef goodFlags = Save(rep_Dictionary, "Flags", Flags());
    struct Case {
        const char* what;
        ValueRef plist;
    };
    const Case cases[] = {
        {"missing field", Dict({{"Flags", Dict({{"Bits", platform::MakeInt(1)}})}})},
        {"short out of range",
         Dict({{"Flags", Dict({{"Bits", platform::MakeInt(1)}, {"Small", platform::MakeInt(40000)}})}})},
        {"unsigned beyond int",
         Dict({{"Flags", Dict({{"Bits", platform::MakeInt(5000000000)}, {"Small", platform::MakeInt(1)}})}})},
        {"string where a number belongs",
         Dict({{"Flags", Dict({{"Bits", Str("1")}, {"Small", platform::MakeInt(1)}})}})},
        {"array where the object belongs", Dict({{"Flags", Arr({})}})},
        {"no such root key", Dict({{"Other", goodFlags}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(Load<Flags>(c.plist, "Flags"), std::logic_error);
    }
    EXPECT_THROW(Load<Child>(Dict({{"Child", Dict({{"Name", platform::MakeInt(3)}})}}), "Child"), std::logic_error);
}
