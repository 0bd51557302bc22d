// The stored bodies of access descriptions, session options and item facts:
// what is written (bare values, entries left out when unset, no archive
// metadata, as plistlib sees it), what is read back, the archive's array form
// of optional values that other writers use, and bodies that do not read.
#include "model/item_access_records.h"

#include "model/security_options.h"
#include "platform/property_list.h"
#include "support/test_home.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace ItemAccessRecords;
using Utilities::serialization::plist_iarchive;
using Utilities::serialization::plist_oarchive;
using Utilities::serialization::rep_Dictionary;
using platform::ValueRef;

namespace {

ValueRef Dict(platform::Dictionary::Map entries)
{
    return platform::Dictionary::Create(std::move(entries));
}
ValueRef Arr(std::vector<ValueRef> items)
{
    return platform::Array::Create(std::move(items));
}

ValueRef Save(const ItemAccessRecord& record)
{
    plist_oarchive archive(rep_Dictionary);
    archive << make_nvp("Remote Item", record);
    return archive.GetPropertyList();
}

ItemAccessRecord Load(const ValueRef& plist)
{
    ItemAccessRecord record;
    plist_iarchive archive(plist);
    archive >> make_nvp("Remote Item", record);
    return record;
}

// A body under "Remote Item" with the given options and info dictionaries.
ValueRef Body(ValueRef options, ValueRef info, ValueRef location = {})
{
    if (!location) location = Dict({{"URL", platform::MakeString("ftp://ann@ftp.example.com/pub/")}});
    return Dict({{"Remote Item", Dict({{"Options", options}, {"Location", location}, {"Info", info}})}});
}

// What python3's plistlib makes of the value written as XML, as sorted JSON.
std::string PlistlibReading(const ValueRef& value)
{
    const std::filesystem::path file = test_support::MakeScratchFolder("records") / "body.plist";
    const auto bytes = platform::WritePropertyList(*value, platform::PropertyListFormat::Xml);
    EXPECT_TRUE(bytes);
    test_support::WriteFile(file, std::string(bytes->begin(), bytes->end()));
    const auto result = test_support::RunCommand(
        "/usr/bin/python3 -c 'import json, plistlib, sys; "
        "print(json.dumps(plistlib.load(open(sys.argv[1], \"rb\")), sort_keys=True))' '" + file.string() + "'");
    EXPECT_EQ(result.status, 0) << "python3 is needed: apt-get install python3";
    return result.output;
}

ItemAccessSpecPtr Spec(const std::string& url, uint32_t retries)
{
    auto location = boost::make_shared<RemoteItemSpec>(url, Utilities::TextEncodingList(Utilities::encodingUTF8),
                                                       SecurityOptionsOptionalPtr(), std::vector<const IProtocol*>());
    SessionOptions options;
    options.SetRetryCount(retries);
    return boost::make_shared<ItemAccessSpec>(location, options);
}

}  // namespace

TEST(ItemAccessRecords, WrittenBareAndReadBack)
{
    const ItemAccessSpecPtr known = Spec("ftp://ann@ftp.example.com:2121/pub/docs/", 3);
    const auto info = known->GetRemoteItemSpec()->GetInfoPtr();
    info->SetIsFolder(true);
    info->SetSize(5000000000ull);
    info->SetModificationTime(1700000000ull);
    const ItemAccessSpecPtr unknown = Spec("sftp://bob@files.example.com/notes.txt", 0);

    struct Case {
        const char* what;
        ItemAccessSpecPtr spec;
        const char* plistlib;
    } const cases[] = {
        {"facts known", known,
         R"({"Remote Item": {"Info": {"Alias": false, "File": false, "Folder": true, "Modification time": 1700000000, )"
         R"("Size": 5000000000}, "Location": {"URL": "ftp://ann@ftp.example.com:2121/pub/docs/"}, )"
         R"("Options": {"Retries": 3}}})"
         "\n"},
        {"nothing known", unknown,
         R"({"Remote Item": {"Info": {}, "Location": {"URL": "sftp://bob@files.example.com/notes.txt"}, )"
         R"("Options": {"Retries": 0}}})"
         "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ValueRef written = Save(RecordOfItemAccessSpec(*c.spec));
        EXPECT_EQ(PlistlibReading(written), c.plistlib);

        const Utilities::required_ptr<ItemAccessSpec> back = ItemAccessSpecFromRecord(Load(written));
        EXPECT_EQ(back->GetSessionOptions(), c.spec->GetSessionOptions());
        const RemoteItemSpecConstPtr location = back->GetRemoteItemSpec();
        EXPECT_EQ(location->GetURLString(Utilities::encodingUTF8, true, false),
                  c.spec->GetRemoteItemSpec()->GetURLString(Utilities::encodingUTF8, false, false));
        const auto& want = *c.spec->GetRemoteItemSpec()->GetInfo();
        const auto& got = *location->GetInfo();
        EXPECT_EQ(got.GetSize(), want.GetSize());
        EXPECT_EQ(got.GetModificationTime(), want.GetModificationTime());
        EXPECT_TRUE((got.IsFolder() == want.IsFolder()) || (indeterminate(got.IsFolder()) && indeterminate(want.IsFolder())));
        EXPECT_TRUE((got.IsFile() == want.IsFile()) || (indeterminate(got.IsFile()) && indeterminate(want.IsFile())));
    }
}

// Archives of other writers keep optional values as [flag, value], with or
// without the metadata that gives the optional's class version.
TEST(ItemAccessRecords, TheArchiveFormOfOptionalValuesReads)
{
    const ValueRef yes = platform::MakeBool(true);
    const ValueRef no = platform::MakeBool(false);
    const ValueRef options = Dict({{"Retries", platform::MakeInt(2)},
                                   {"Authentication", Arr({yes, platform::MakeInt(2)})},
                                   {"Protection", Arr({yes, platform::MakeInt(3)})}});
    const ValueRef info = Dict({{"Size", Arr({yes, platform::MakeInt(7)})},
                                {"Modification time", Arr({no})},
                                {"File", yes}});
    const ValueRef plain = Body(options, info);
    const ValueRef withMetadata =
        Dict({{"__bs_metadata", Dict({{"2", Dict({{"version", platform::MakeInt(1)}})}})},
              {"Remote Item", platform::As<platform::Dictionary>(plain)->find("Remote Item")}});
    for (const ValueRef& plist : {plain, withMetadata}) {
        const ItemAccessRecord record = Load(plist);
        EXPECT_EQ(record.options.retries, 2u);
        EXPECT_EQ(record.options.authentication, 2u);
        EXPECT_EQ(record.options.protection, 3u);
        EXPECT_EQ(record.info.size, 7u);
        EXPECT_FALSE(record.info.modificationTime);
        EXPECT_TRUE(record.info.file == true);

        const Utilities::required_ptr<ItemAccessSpec> spec = ItemAccessSpecFromRecord(record);
        const auto security = spec->GetRemoteItemSpec()->GetSecurityOptions();
        EXPECT_EQ(security->GetAuthType(), SecurityOptions::auth_GSSAPI);
        EXPECT_EQ(security->GetProtectionType(), SecurityOptions::prot_Private);
        EXPECT_EQ(spec->GetRemoteItemSpec()->GetInfo()->GetSize(), 7u);
    }
}

// A retry count is never stored negative: one beyond the 32-bit integers is
// kept as the largest, so the list still reads back; a negative one is refused.
TEST(ItemAccessRecords, RetryCountsStayWithinTheStoredRange)
{
    for (const uint32_t retries : {0u, 7u, 2147483647u, 2147483648u, 4294967295u}) {
        SCOPED_TRACE(retries);
        ItemAccessRecord record;
        record.location.url = "ftp://ann@ftp.example.com/pub/";
        record.options.retries = retries;
        EXPECT_EQ(Load(Save(record)).options.retries, std::min(retries, 2147483647u));
    }
    EXPECT_THROW(Load(Body(Dict({{"Retries", platform::MakeInt(-1)}}), Dict({}))), std::logic_error);
}

TEST(ItemAccessRecords, MalformedBodiesAreRefused)
{
    const ValueRef yes = platform::MakeBool(true);
    const ValueRef retries = Dict({{"Retries", platform::MakeInt(0)}});
    const ValueRef noInfo = Dict({});
    struct Case {
        const char* what;
        ValueRef plist;
    } const cases[] = {
        {"no retry count", Body(Dict({}), noInfo)},
        {"a retry count that is text", Body(Dict({{"Retries", platform::MakeString("two")}}), noInfo)},
        {"a size that is text", Body(retries, Dict({{"Size", platform::MakeString("big")}}))},
        {"a size array without its flag", Body(retries, Dict({{"Size", Arr({})}}))},
        {"a set size array without its value", Body(retries, Dict({{"Size", Arr({yes})}}))},
        {"a size array whose flag is a number", Body(retries, Dict({{"Size", Arr({platform::MakeInt(1)})}}))},
        {"a protection that is a dictionary",
         Body(Dict({{"Retries", platform::MakeInt(0)}, {"Protection", Dict({})}}), noInfo)},
        {"a folder flag that is text", Body(retries, Dict({{"Folder", platform::MakeString("yes")}}))},
        {"a location without its address", Body(retries, noInfo, Dict({}))},
        {"an address that is a number", Body(retries, noInfo, Dict({{"URL", platform::MakeInt(1)}}))},
        {"no options at all", Dict({{"Remote Item", Dict({{"Location", Dict({})}, {"Info", noInfo}})}})},
        {"a body that is an array", Dict({{"Remote Item", Arr({retries})}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(Load(c.plist), std::logic_error);
    }
    // A body that reads but whose address does not parse builds nothing.
    const ItemAccessRecord unparsable = Load(Body(retries, noInfo, Dict({{"URL", platform::MakeString("gopher:://")}})));
    EXPECT_THROW(ItemAccessSpecFromRecord(unparsable), RemoteItemSpec::URLParseError);
}
