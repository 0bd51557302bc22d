#include "model/coded_url.h"
#include "model/item_access_spec.h"
#include "model/protocol.h"

#include "core/memory_handle.h"
#include "platform/plist_tool_client.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <stdexcept>

namespace {

using plist_tool::Hex;

CodedURL Record(const std::string& name, const std::string& url, const std::string& extra = "")
{
    CodedURL record;
    CodedURLInitHeader(record);
    std::memcpy(record.strings, name.c_str(), name.size() + 1);
    std::memcpy(record.strings + name.size() + 1, url.c_str(), url.size() + 1);
    std::memcpy(record.strings + name.size() + url.size() + 2, extra.c_str(), extra.size() + 1);
    return record;
}

std::string Bytes(const CodedURL& record)
{
    return std::string(reinterpret_cast<const char*>(&record), size_t(CodedURLSize(record)));
}

std::string Repeated(const std::string& piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

RemoteItemSpecPtr Parse(const std::string& url)
{
    return boost::make_shared<RemoteItemSpec>(url, Utilities::TextEncodingList(Utilities::encodingUTF8), nullptr,
                                              std::vector<const IProtocol*>{});
}

std::string Flat(const std::vector<CodedURL>& records)
{
    CodedURLList list;
    uint32_t id;
    for (const CodedURL& record : records) list.Append(record, id);
    return FlatCodedURLList(list);
}

std::vector<std::string> Locations(const CodedURLList& list)
{
    std::vector<std::string> urls;
    for (int32_t position = 1; position <= list.Count(); ++position) {
        CodedURL record;
        EXPECT_TRUE(list.Get(position, record));
        urls.push_back(CodedURLLocation(record));
    }
    return urls;
}

}  // namespace

// ---- The record list ----

TEST(GenericItemList, IdentifiersSurviveRemovalsAndReplacements)
{
    GenericItemList list(MeasureCodedURL, SwapCodedURLHeader);
    uint32_t ids[3];
    const CodedURL records[] = {Record("a", "ftp://a/"), Record("b", "ftp://b/"), Record("c", "ftp://c/")};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list.InsertRecord(99, &records[i], sizeof(CodedURL), ids[i]), i + 1);

    // A longer record in the middle moves the bytes behind it.
    const CodedURL longer = Record("a-much-longer-name", "ftp://a.example.com/folder/");
    EXPECT_EQ(list.ReplaceRecord(ids[0], &longer, sizeof longer), 1);
    CodedURL out;
    ASSERT_TRUE(list.GetRecord(3, sizeof out, &out));
    EXPECT_STREQ(CodedURLLocation(out), "ftp://c/");

    ASSERT_TRUE(list.RemoveRecord(2, sizeof out, &out));
    EXPECT_STREQ(CodedURLName(out), "b");
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.IndexOfID(ids[2]), 2);
    EXPECT_EQ(list.IndexOfID(ids[1]), -1);
    EXPECT_EQ(list.GetRecordID(1), ids[0]);
    ASSERT_TRUE(list.GetRecord(1, sizeof out, &out));
    EXPECT_STREQ(CodedURLName(out), "a-much-longer-name");
    EXPECT_EQ(list.ReplaceRecord(ids[1], &longer, sizeof longer), -1);

    // Positions are clamped on insertion; a new record at 0 goes first.
    uint32_t first;
    EXPECT_EQ(list.InsertRecord(0, &records[1], sizeof(CodedURL), first), 1);
    EXPECT_EQ(list.IndexOfID(ids[0]), 2);
    EXPECT_EQ(first, 4u);  // identifiers are never reused
}

TEST(GenericItemList, FailedCallsChangeNothing)
{
    GenericItemList list(MeasureCodedURL, SwapCodedURLHeader);
    uint32_t id;
    const CodedURL record = Record("name", "ftp://host/");
    list.InsertRecord(1, &record, sizeof record, id);

    char small[8];
    EXPECT_FALSE(list.RemoveRecord(1, sizeof small, small));
    EXPECT_FALSE(list.GetRecord(1, sizeof small, small));
    CodedURL out;
    for (int32_t position : {0, 2, -1}) {
        SCOPED_TRACE(position);
        EXPECT_FALSE(list.GetRecord(position, sizeof out, &out));
        EXPECT_FALSE(list.RemoveRecord(position, 0, nullptr));
        EXPECT_EQ(list.GetRecordID(position), 0u);
    }
    EXPECT_EQ(list.IndexOfID(7), -1);
    // A record without its three terminators is refused.
    char broken[40];
    std::memset(broken, 'x', sizeof broken);
    EXPECT_EQ(list.InsertRecord(1, broken, sizeof broken, id), -1);
    EXPECT_EQ(list.Count(), 1);
}

// ---- Records ----

TEST(CodedURL, SizesAndDefaults)
{
    CodedURL record;
    CodedURLInitHeader(record);
    EXPECT_EQ(CodedURLSize(record), 31);
    EXPECT_EQ(Hex(Bytes(record)), "0000000000000000ffffffffffffffff0000000000000000ffff0001000000");
    EXPECT_EQ(CodedURLSize(Record("n", "ftp://h/")), 40);
}

TEST(CodedURL, LabelsAreCutAtCharactersAndAddressesNever)
{
    const std::string url100 = "ftp://host/" + std::string(89, 'p');
    struct Case {
        const char* what;
        std::string name;
        size_t storedLength;
    };
    const Case cases[] = {
        {"ascii", std::string(600, 'n'), 409},
        {"two-byte characters", Repeated("\xC3\xA9", 300), 408},
        {"short", "label", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodedURL record = Record("", url100, "");
        CodedURLSetName(record, c.name);
        EXPECT_EQ(std::strlen(CodedURLName(record)), c.storedLength);
        EXPECT_EQ(CodedURLLocation(record), url100);
        EXPECT_LE(size_t(CodedURLSize(record)), kCodedURLMaxSize);
    }

    // A long address pushes the label back, never the other way round.
    CodedURL record = Record("", "ftp://h/", "extra");
    CodedURLSetName(record, std::string(500, 'n'));
    const std::string url400 = "ftp://host/" + std::string(389, 'p');
    ASSERT_TRUE(CodedURLSetLocation(record, url400));
    EXPECT_EQ(CodedURLLocation(record), url400);
    EXPECT_STREQ(CodedURLExtra(record), "extra");
    EXPECT_EQ(std::strlen(CodedURLName(record)), 512 - 3 - 400 - 5);

    const CodedURL before = record;
    EXPECT_FALSE(CodedURLSetLocation(record, "ftp://host/" + std::string(500, 'p')));
    EXPECT_EQ(Bytes(record), Bytes(before));

    const auto spec = Parse("ftp://host/" + std::string(520, 'p'));
    EXPECT_THROW(CodedURLFromRemoteItemSpec(spec, false), std::runtime_error);
}

TEST(CodedURL, OutsideBytesAreCheckedBeforeUse)
{
    const std::string good = Bytes(Record("n", "ftp://h/", "e"));
    struct Case {
        const char* what;
        std::string bytes;
        bool accepted;
    };
    const Case cases[] = {
        {"whole record", good, true},
        {"record with trailing bytes", good + "junk", true},
        {"last terminator cut off", good.substr(0, good.size() - 1), false},
        {"header only", good.substr(0, 28), false},
        {"empty", "", false},
        {"no terminators in 540 bytes", std::string(28, '\0') + std::string(600, 'x'), false},
        {"two terminators only", std::string(28, '\0') + "a" + '\0' + "b" + '\0' + std::string(520, 'c'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto record = CodedURLFromBytes(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(record.has_value(), c.accepted);
        if (record) {
            EXPECT_STREQ(CodedURLLocation(*record), "ftp://h/");
            EXPECT_STREQ(CodedURLExtra(*record), "e");
        }
    }
}

TEST(CodedURL, GoldenBytesOfALocation)
{
    const auto spec = Parse("ftp://joe:secret@example.com/pub/");
    spec->GetInfoPtr()->SetModificationTime(1000);
    spec->GetInfoPtr()->SetSize(5);
    const CodedURL record = CodedURLFromRemoteItemSpec(spec, false);
    // date 2082845800, size 5, options 0, code 1 (folder), plain, not
    // encrypted; "joe:@" is the address form without a password.
    EXPECT_EQ(Hex(Bytes(record)),
              "68b4257c00000000" "0500000000000000" "0000000000000000" "0100" "00" "00" +
                  Hex(std::string("pub\0ftp://joe:@example.com/pub/\0\0", 33)));

    const std::string flat = Flat({record});
    EXPECT_EQ(Hex(flat), "55524c32" "000000007c25b468" "0000000000000005" "0000000000000000" "0001" "00" "00" +
                             Hex(std::string("pub\0ftp://joe:@example.com/pub/\0\0", 33)));

    CodedURLList list;
    ASSERT_EQ(list.ReadFromBytes(reinterpret_cast<const uint8_t*>(flat.data()), flat.size()), 0);
    CodedURL back;
    ASSERT_TRUE(list.Get(1, back));
    EXPECT_EQ(Bytes(back), Bytes(record));

    EXPECT_EQ(std::string(CodedURLLocation(CodedURLFromRemoteItemSpec(spec, true))),
              "ftp://joe:secret@example.com/pub/");
}

TEST(CodedURL, KindsAndNamesBetweenRecordsAndSpecs)
{
    const auto server = Parse("ftp://joe@example.com");
    CodedURL record = CodedURLFromRemoteItemSpec(server, false);
    EXPECT_STREQ(CodedURLName(record), "example.com");
    EXPECT_EQ(record.code, 1);  // the home folder, kind unknown

    const auto alias = Parse("sftp://joe@example.com/link");
    alias->GetInfoPtr()->SetIsAlias(true);
    record = CodedURLFromRemoteItemSpec(alias, false);
    EXPECT_EQ(record.code, 3);
    EXPECT_EQ(record.authentication, uint8_t(LegacyConnectionType::ssh));
    EXPECT_EQ(record.size, -1);
    EXPECT_EQ(record.date, 0);

    record.code = 4;
    record.date = 2082844800 + 60;
    record.size = 12;
    const RemoteItemSpecPtr back = RemoteItemSpecFromCodedURL(record);
    EXPECT_EQ(back->GetProtocol(), &IProtocol::SFTP);
    EXPECT_EQ(back->GetPath(), "link");
    EXPECT_TRUE(back->GetInfo()->IsAlias() == true);
    EXPECT_EQ(back->GetInfo()->GetModificationTime(), std::optional<uint64_t>(60));
    EXPECT_EQ(back->GetInfo()->GetSize(), std::optional<uint64_t>(12));

    // Dates before 1970 and negative sizes of damaged records stay unknown.
    for (const int64_t date : {int64_t(INT64_MIN), int64_t(100)}) {
        record.date = date;
        record.size = -5;
        const auto info = RemoteItemSpecFromCodedURL(record)->GetInfo();
        EXPECT_FALSE(info->GetModificationTime());
        EXPECT_FALSE(info->GetSize());
    }

    CodedURL bad = Record("x", "not an address");
    EXPECT_THROW(RemoteItemSpecFromCodedURL(bad), RemoteItemSpec::URLParseError);
}

TEST(CodedURLList, ReadingAFlatListChecksEveryRecord)
{
    CodedURL latin1 = Record("café", "ftp://host/caf%E9", "keep");
    latin1.date = 77;
    const std::string flat =
        Flat({Record("one", "ftp://one/"), Record("bad", "::::"), latin1, Record("four", "sftp://four/")});
    const auto* bytes = reinterpret_cast<const uint8_t*>(flat.data());

    Utilities::Handle handle(flat.data(), flat.size());
    CodedURLList list;
    ASSERT_EQ(list.ReadFromHandle(handle.Get()), 0);
    // The bad record is dropped; the others keep their identifiers; the
    // Latin-1 address is rewritten in UTF-8 with the rest of its record.
    EXPECT_EQ(Locations(list), (std::vector<std::string>{"ftp://one/", "ftp://host/caf%C3%A9", "sftp://four/"}));
    EXPECT_EQ(list.Items().GetRecordID(3), 4u);
    CodedURL rewritten;
    ASSERT_TRUE(list.Get(2, rewritten));
    EXPECT_STREQ(CodedURLName(rewritten), "café");
    EXPECT_STREQ(CodedURLExtra(rewritten), "keep");
    EXPECT_EQ(rewritten.date, 77);

    struct Case {
        const char* what;
        std::string bytes;
        int16_t result;
    };
    const Case cases[] = {
        {"tag only", "URL2", 0},
        {"wrong tag", "URL1" + flat.substr(4), -50},
        {"short tag", "UR", -50},
        {"cut inside the last record", flat.substr(0, flat.size() - 2), -50},
        {"header without texts", "URL2" + std::string(28, '\0'), -50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodedURLList kept;
        ASSERT_EQ(kept.ReadFromBytes(bytes, flat.size()), 0);
        EXPECT_EQ(kept.ReadFromBytes(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.result);
        EXPECT_EQ(kept.Count(), c.result == 0 ? 0 : 3);
    }
}

// ---- Access specs ----

TEST(ItemAccessSpec, StreamFormAndComparison)
{
    std::ostringstream out;
    SizedTextWriter writer(out);
    SessionOptions().Write(writer);
    EXPECT_EQ(out.str(), std::string("\0\0\0\0\0\0\0\x01" "0", 9));

    const auto location = Parse("ftp://joe:pw@example.com/dir/file");
    const ItemAccessSpec plain(location, SessionOptions());
    const ItemAccessSpec retrying(location, SessionOptionsFromInteger(3));
    EXPECT_FALSE(plain == retrying);

    std::ostringstream stream;
    SizedTextWriter specWriter(stream);
    retrying.Write(specWriter);
    std::istringstream in(stream.str());
    SizedTextReader reader(in);
    const ItemAccessSpec back(reader);
    EXPECT_TRUE(back == retrying);
    EXPECT_EQ(back.GetRemoteItemSpec()->GetPassword(), std::optional<std::string>("pw"));

    std::istringstream cut(stream.str().substr(0, stream.str().size() - 1));
    SizedTextReader cutReader(cut);
    EXPECT_THROW(ItemAccessSpec{cutReader}, std::runtime_error);
}

TEST(ItemAccessSpec, RetryCountTravelsInTheRecordHeader)
{
    CodedURL record = Record("f", "ftp://host/f");
    record.connectionOptions = 4294967298ull;
    EXPECT_EQ(ItemAccessSpecFromCodedURL(record)->GetSessionOptions().GetRetryCount(), 2u);

    const auto spec = boost::make_shared<ItemAccessSpec>(Parse("ftp://host/f"), SessionOptionsFromInteger(5));
    EXPECT_EQ(CodedURLFromItemAccessSpec(spec, false).connectionOptions, 5u);
    uint64_t wide = 99;
    spec->GetSessionOptions().ToInteger(wide);
    EXPECT_EQ(wide, 5u);
}
