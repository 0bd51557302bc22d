// The property-list shortcut form as outside tools see it, and as the
// library reads lists it did not write itself (plistlib fixtures in XML and
// binary, with the archive's metadata, earlier versions' options and no
// identifiers).
#include "shortcuts/shortcut_collection_saved_data.h"

#include "core/error.h"
#include "model/protocol.h"
#include "model/security_options.h"
#include "platform/property_list.h"
#include "shortcuts/plistlib_reading.h"
#include "shortcuts/shortcut_fixtures.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace shortcut_fixtures;
using SavedData = ShortcutCollectionSavedData;
namespace fs = std::filesystem;

namespace {

constexpr ShortcutSortOrder kStored{ShortcutCollectionPreferences::sortKey_None, false};

const char* const kFixedPreferences =
    R"({"Default": true, "Font": "Lucida Grande", "Font Size": 10.0, "Layout": {"Columns": [)"
    R"(["ULC0", {"Index": 0, "Width": 160}], ["ULC3", {"Index": 1, "Width": 180}], )"
    R"(["ULC4", {"Index": 2, "Width": 70}], ["ULC5", {"Index": 3, "Width": 178}], )"
    R"(["ULC6", {"Index": 4, "Width": 108}]], "Sort column": "", "Sort order": 1}, )"
    R"("Window Bounds": {"Height": 234.0, "Width": 616.0, "X": 61.0, "Y": 84.0}})";

Utilities::FileRef NewFile(const fs::path& path, const std::string& contents = "")
{
    test_support::WriteFile(path, contents);
    return Utilities::FileRef(path.string(), false);
}

// A list of two: a folder with its size and date known, and a file.
ShortcutCollectionPtr ExampleList()
{
    auto list = boost::make_shared<ShortcutCollection>("Work");
    ShortcutPtr docs = Make("Docs", "ftp://ann@ftp.example.com:2121/pub/docs/", "11111111-2222-4333-8444-555555555555");
    const auto info = docs->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetInfoPtr();
    info->SetIsFolder(true);
    info->SetSize(5000000000ull);
    info->SetModificationTime(1700000000ull);
    list->Append(docs);
    auto spec = boost::make_shared<ItemAccessSpec>(Location("sftp://bob@files.example.com/notes.txt"), SessionOptions());
    SessionOptions retries;
    retries.SetRetryCount(3);
    spec = boost::make_shared<ItemAccessSpec>(spec->GetRemoteItemSpec(), retries);
    list->Append(boost::make_shared<Shortcut>("Notes", spec, "AAAAAAAA-2222-4333-8444-555555555555"));
    return list;
}

TEST(ShortcutPropertyList, ASavedFileHoldsExactlyTheDocumentedEntries)
{
    const fs::path folder = test_support::MakeScratchFolder("written");
    const fs::path path = folder / "Work.llsx";
    auto preferences = boost::make_shared<ShortcutCollectionPreferences>();
    preferences->SetDefault(true);
    const ShortcutCollectionSavedDataPtr saved =
        SavedData::SaveToPropertyListFile(ExampleList(), preferences, NewFile(path, "an older list"));
    EXPECT_EQ(saved->GetFormat(), SavedData::format_LudraShortcutListXMLFile);

    EXPECT_EQ(test_support::ReadFile(path).substr(0, 8), "bplist00");
    const Utilities::FileRef written(path.string(), false);
    EXPECT_EQ(written.GetType(), 0x4C4C5358u);     // 'LLSX'
    EXPECT_EQ(written.GetCreator(), 0x4C645261u);  // 'LdRa'

    const std::string expected =
        std::string(R"({"Preferences": )") + kFixedPreferences +
        R"(, "Shortcuts": {"Name": "Work", "Shortcuts": [)"
        R"({"ID": "11111111-2222-4333-8444-555555555555", "Name": "Docs", "Remote Item": {"Info": )"
        R"({"Alias": false, "File": false, "Folder": true, "Modification time": 1700000000, "Size": 5000000000}, )"
        R"("Location": {"URL": "ftp://ann@ftp.example.com:2121/pub/docs/"}, "Options": {"Retries": 0}}}, )"
        R"({"ID": "AAAAAAAA-2222-4333-8444-555555555555", "Name": "Notes", "Remote Item": {"Info": {}, )"
        R"("Location": {"URL": "sftp://bob@files.example.com/notes.txt"}, "Options": {"Retries": 3}}}]}})"
        "\n";
    EXPECT_EQ(PlistlibReading(path), expected);

    // Read back: the same shortcuts with their identifiers, in stored order.
    const ShortcutCollectionSavedDataPtr back = SavedData::FromPropertyListFile(written);
    const ShortcutCollectionPtr list = back->GetCollection();
    EXPECT_EQ(list->GetName(), "Work");
    EXPECT_TRUE(back->GetPreferences()->IsDefault());
    ASSERT_EQ(list->Count(), 2u);
    const auto docs = list->Get(0, kStored);
    EXPECT_EQ(docs->GetID(), "11111111-2222-4333-8444-555555555555");
    const auto info = docs->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetInfo();
    EXPECT_EQ(info->GetSize(), 5000000000ull);
    EXPECT_EQ(info->GetModificationTime(), 1700000000ull);
    EXPECT_TRUE(info->IsFolder() == true);
    EXPECT_EQ(list->Get(1, kStored)->GetConstItemAccessSpec()->GetSessionOptions().GetRetryCount(), 3u);
    EXPECT_TRUE(boost::logic::indeterminate(list->Get(1, kStored)->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetInfo()->IsFile()));
}

TEST(ShortcutPropertyList, AnEmptyListKeepsItsName)
{
    const platform::ValueRef value = SavedData::ToPropertyList(boost::make_shared<ShortcutCollection>("Nothing yet"),
                                                               boost::make_shared<ShortcutCollectionPreferences>());
    const auto shortcuts = platform::As<platform::Dictionary>(platform::As<platform::Dictionary>(value)->find("Shortcuts"));
    ASSERT_TRUE(shortcuts);
    EXPECT_EQ(shortcuts->size(), 2u);
    EXPECT_TRUE(platform::Equal(shortcuts->find("Shortcuts"), platform::Array::Create()));
    const auto [list, preferences] = SavedData::FromPropertyList(value);
    EXPECT_EQ(list->GetName(), "Nothing yet");
    EXPECT_EQ(list->Count(), 0u);
    EXPECT_FALSE(preferences->IsDefault());
}

// Lists written by others: XML and binary, the archive's metadata in
// dictionaries and as the first element of the list, the options of earlier
// versions, entries without identifiers, preferences holding "Default" only.
TEST(ShortcutPropertyList, FixturesMadeByPlistlibReadAsDocumented)
{
    const std::string fixture = R"({
        'Preferences': {'Default': True},
        'Shortcuts': {'__bs_metadata': {}, 'Name': 'Imported', 'Shortcuts': [
            {'__bs_metadata': '', '1': {'version': 0}},
            {'Name': 'TLS', 'Remote Item': {
                'Options': {'Retries': 2, 'Authentication': 4, 'Protection': 3},
                'Location': {'URL': 'ftp://ann@tls.example.com/'}, 'Info': {'Folder': True}}},
            {'Name': 'SSH', 'ID': '', 'Remote Item': {
                'Options': {'Retries': 0, 'Authentication': 4, 'Protection': 3},
                'Location': {'URL': 'sftp://bob@ssh.example.com/'}, 'Info': {}}},
            {'Name': 'Half', 'ID': 'KEPT-ID', '__bs_metadata': {'class id': 3}, 'Remote Item': {
                'Options': {'Retries': 0, 'Authentication': 2},
                'Location': {'URL': 'ftp://half.example.com/'}, 'Info': {'Size': 7}}}]}})";
    const fs::path folder = test_support::MakeScratchFolder("fixtures");
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "XML");
        const fs::path path = folder / (binary ? "list.bin" : "list.xml");
        PlistlibWrite(path, fixture, binary);
        const Utilities::FileRef file(path.string(), false);
        const ShortcutCollectionSavedDataPtr first = SavedData::FromPropertyListFile(file);
        const ShortcutCollectionSavedDataPtr second = SavedData::FromPropertyListFile(file);
        const ShortcutCollectionPtr list = first->GetCollection();
        EXPECT_TRUE(first->GetPreferences()->IsDefault());
        EXPECT_EQ(list->GetName(), "Imported");
        EXPECT_EQ(Names(*list, kStored), (std::vector<std::string>{"TLS", "SSH", "Half"}));

        const auto tls = list->Get(0, kStored)->GetConstItemAccessSpec();
        const auto tlsOptions = tls->GetRemoteItemSpec()->GetSecurityOptions();
        EXPECT_EQ(tlsOptions->GetAuthType(), SecurityOptions::auth_TLS);
        EXPECT_EQ(tlsOptions->GetProtectionType(), SecurityOptions::prot_Private);
        EXPECT_EQ(tls->GetSessionOptions().GetRetryCount(), 2u);
        EXPECT_TRUE(tls->GetRemoteItemSpec()->GetInfo()->IsFolder() == true);

        const auto ssh = list->Get(1, kStored)->GetConstItemAccessSpec()->GetRemoteItemSpec();
        EXPECT_EQ(ssh->GetSecurityOptions()->GetAuthType(), SecurityOptions::auth_SSH);
        const auto half = list->Get(2, kStored);
        EXPECT_EQ(half->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetSecurityOptions()->GetAuthType(),
                  SecurityOptions::auth_Plain);
        EXPECT_EQ(half->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetInfo()->GetSize(), 7u);
        EXPECT_EQ(half->GetID(), "KEPT-ID");

        // Entries without an identifier get a new one at every read.
        for (uint32_t index : {0u, 1u}) {
            EXPECT_EQ(list->Get(index, kStored)->GetID().size(), 36u);
            EXPECT_NE(list->Get(index, kStored)->GetID(), second->GetCollection()->Get(index, kStored)->GetID());
        }
    }
}

// One shortcut's "Remote Item" in a list of its own, as plistlib writes it.
std::string ListWithRemoteItem(const std::string& options, const std::string& url, const std::string& info = "{}")
{
    return "{'Preferences': {}, 'Shortcuts': {'Name': 'T', 'Shortcuts': [{'Name': 'n', 'ID': 'ID-1', 'Remote Item': "
           "{'Options': " + options + ", 'Location': {'URL': '" + url + "'}, 'Info': " + info + "}}]}}";
}

// What a fixture must read as; empty expectations fail the load with -31001.
struct RecordCase {
    const char* name;
    std::string fixture;
    const IProtocol* protocol = nullptr;
    SecurityOptions::AuthenticationType authentication = SecurityOptions::auth_Plain;
    SecurityOptions::ProtectionType protection = SecurityOptions::prot_Clear;
    uint32_t retries = 0;
};

TEST(ShortcutPropertyList, RecordFixturesReadOrFailAsAWhole)
{
    const RecordCase cases[] = {
        {"version-1 TLS under ftp", ListWithRemoteItem("{'Retries': 1, 'Authentication': 4, 'Protection': 3}",
                                                       "ftp://ann@tls.example.com/"),
         &IProtocol::FTPS, SecurityOptions::auth_TLS, SecurityOptions::prot_Private, 1},
        {"version-1 TLS under sftp", ListWithRemoteItem("{'Retries': 0, 'Authentication': 4, 'Protection': 3}",
                                                        "sftp://bob@ssh.example.com/"),
         &IProtocol::SFTP, SecurityOptions::auth_SSH, SecurityOptions::prot_SSH},
        {"authentication alone", ListWithRemoteItem("{'Retries': 0, 'Authentication': 4}", "ftp://a.example.com/"),
         &IProtocol::FTP},
        {"protection alone", ListWithRemoteItem("{'Retries': 0, 'Protection': 3}", "ftp://a.example.com/"),
         &IProtocol::FTP},
        {"a retry count that is an exact real", ListWithRemoteItem("{'Retries': 2.0}", "ftp://a.example.com/"),
         &IProtocol::FTP, SecurityOptions::auth_Plain, SecurityOptions::prot_Clear, 2},
        {"unknown entries everywhere",
         "{'Preferences': {'Zoom': 3, '__bs_metadata': {'1': {'version': 0}}}, 'Extra': [1], 'Shortcuts': "
         "{'Name': 'T', 'Colour': 'red', 'Shortcuts': [{'__bs_metadata': '', '1': {'version': 0}}, "
         "{'Name': 'n', 'ID': 'ID-1', 'Notes': {}, '__bs_metadata': {'class id': 2}, "
         "'Remote Item': {'Options': {'Retries': 0, 'Speed': 9}, 'Location': {'URL': 'ftp://a.example.com/', "
         "'Mirror': 'x'}, 'Info': {'Owner': 'root', 'Permissions': 420}, 'More': True}}]}}",
         &IProtocol::FTP},
        {"a refused version-1 combination",
         "{'Preferences': {}, 'Shortcuts': {'Name': 'T', 'Shortcuts': ["
         "{'Name': 'fine', 'Remote Item': {'Options': {'Retries': 0}, 'Location': {'URL': 'ftp://a.example.com/'}, "
         "'Info': {}}}, {'Name': 'refused', 'Remote Item': {'Options': {'Retries': 0, 'Authentication': 3, "
         "'Protection': 4}, 'Location': {'URL': 'ftps://b.example.com/'}, 'Info': {}}}]}}"},
        {"a retry count that is text", ListWithRemoteItem("{'Retries': '2'}", "ftp://a.example.com/")},
        {"a retry count with a fraction", ListWithRemoteItem("{'Retries': 2.5}", "ftp://a.example.com/")},
        {"no retry count", ListWithRemoteItem("{}", "ftp://a.example.com/")},
        {"a negative retry count", ListWithRemoteItem("{'Retries': -1}", "ftp://a.example.com/")},
        {"a retry count beyond 32 bits", ListWithRemoteItem("{'Retries': 2**32}", "ftp://a.example.com/")},
    };
    const fs::path folder = test_support::MakeScratchFolder("record fixtures");
    for (const RecordCase& c : cases) {
        for (const bool binary : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (binary ? ", binary" : ", XML"));
            const fs::path path = folder / "list";
            PlistlibWrite(path, c.fixture, binary);
            const Utilities::FileRef file(path.string(), false);
            if (c.protocol == nullptr) {
                try {
                    SavedData::FromPropertyListFile(file);
                    ADD_FAILURE() << "the list must not read";
                } catch (const OSError& error) {
                    EXPECT_EQ(error.GetCode(), -31001);
                }
                continue;
            }
            const ShortcutCollectionPtr list = SavedData::FromPropertyListFile(file)->GetCollection();
            ASSERT_EQ(list->Count(), 1u);
            const auto spec = list->Get(0, kStored)->GetConstItemAccessSpec();
            const auto location = spec->GetRemoteItemSpec();
            EXPECT_EQ(location->GetProtocol(), c.protocol) << location->GetProtocol()->URLScheme();
            EXPECT_EQ(location->GetSecurityOptions()->GetAuthType(), c.authentication);
            EXPECT_EQ(location->GetSecurityOptions()->GetProtectionType(), c.protection);
            EXPECT_EQ(spec->GetSessionOptions().GetRetryCount(), c.retries);
            EXPECT_EQ(list->Get(0, kStored)->GetID(), "ID-1");
        }
    }
}

// A saved file as plistutil shows it: the fixed window entries, no archive
// metadata and no password; sizes beyond 2^63 and empty lists come back.
TEST(ShortcutPropertyList, SavedFilesShowTheFixedEntriesAndRoundTripExtremes)
{
    const fs::path folder = test_support::MakeScratchFolder("plistutil");
    const fs::path path = folder / "Big.llsx";
    auto list = boost::make_shared<ShortcutCollection>("Big");
    const ShortcutPtr big = Make("Huge", "sftp://kim:never-in-the-file@big.example.com/huge.iso");
    const uint64_t size = (uint64_t(1) << 63) + 1;
    big->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetInfoPtr()->SetSize(size);
    list->Append(big);
    SaveShortcutListFile(list, boost::make_shared<ShortcutCollectionPreferences>(), NewFile(path));

    const auto shown = test_support::RunCommand("plistutil -i '" + path.string() + "' 2>&1");
    ASSERT_EQ(shown.status, 0) << "plistutil is needed: apt-get install libplist-utils\n" << shown.output;
    for (const char* entry : {"<key>Window Bounds</key>", "<key>Font</key>", "<string>Lucida Grande</string>",
                              "<key>Font Size</key>", "<key>Layout</key>", "<key>Sort column</key>",
                              "<string>ULC6</string>", "<key>Default</key>"}) {
        EXPECT_NE(shown.output.find(entry), std::string::npos) << entry << "\n" << shown.output;
    }
    EXPECT_EQ(shown.output.find("never-in-the-file"), std::string::npos) << shown.output;
    EXPECT_EQ(shown.output.find("__bs_metadata"), std::string::npos) << shown.output;

    const ShortcutCollectionPtr back = SavedData::FromPropertyListFile(Utilities::FileRef(path.string(), false))
                                           ->GetCollection();
    ASSERT_EQ(back->Count(), 1u);
    EXPECT_EQ(back->Get(0, kStored)->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetInfo()->GetSize(), size);

    const fs::path empty = folder / "Empty.llsx";
    SaveShortcutListFile(boost::make_shared<ShortcutCollection>("Nothing"),
                         boost::make_shared<ShortcutCollectionPreferences>(), NewFile(empty));
    const ShortcutCollectionPtr none =
        SavedData::FromPropertyListFile(Utilities::FileRef(empty.string(), false))->GetCollection();
    EXPECT_EQ(none->GetName(), "Nothing");
    EXPECT_EQ(none->Count(), 0u);
}

TEST(ShortcutPropertyList, ListsThatDoNotReadFailAsAWhole)
{
    const fs::path folder = test_support::MakeScratchFolder("broken");
    struct Case {
        const char* name;
        const char* fixture;
        int32_t code;
    } const cases[] = {
        {"no collection name", R"({'Preferences': {}, 'Shortcuts': {'Shortcuts': []}})", -31001},
        {"no preferences", R"({'Shortcuts': {'Name': 'x', 'Shortcuts': []}})", -31001},
        {"an address that does not parse",
         R"({'Preferences': {}, 'Shortcuts': {'Name': 'x', 'Shortcuts': [
             {'Name': 'good', 'Remote Item': {'Options': {'Retries': 0}, 'Location': {'URL': 'ftp://good.example.com/'}, 'Info': {}}},
             {'Name': 'bad', 'Remote Item': {'Options': {'Retries': 0}, 'Location': {'URL': 'gopher:://'}, 'Info': {}}}]}})",
         -31001},
        {"a retry count that is text",
         R"({'Preferences': {}, 'Shortcuts': {'Name': 'x', 'Shortcuts': [
             {'Name': 'n', 'Remote Item': {'Options': {'Retries': 'two'}, 'Location': {'URL': 'ftp://h.example.com/'}, 'Info': {}}}]}})",
         -31001},
        {"an array", R"([1, 2])", -31001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder / "list";
        PlistlibWrite(path, c.fixture, true);
        try {
            SavedData::FromPropertyListFile(Utilities::FileRef(path.string(), false));
            ADD_FAILURE() << "the list must not read";
        } catch (const OSError& error) {
            EXPECT_EQ(error.GetCode(), c.code);
        }
    }
    try {
        SavedData::FromPropertyListFile(NewFile(folder / "text", "just some text\n"));
        ADD_FAILURE() << "text is no property list";
    } catch (const OSError& error) {
        EXPECT_EQ(error.GetCode(), -31000);
    }
    EXPECT_THROW(SavedData::FromPropertyList(nullptr), std::logic_error);
}

TEST(ShortcutPropertyList, AFailedSaveLeavesTheOldFileByteIdentical)
{
    const fs::path folder = test_support::MakeScratchFolder("failed save");
    const fs::path path = folder / "Work.llsx";
    SavedData saved(SavedData::format_LudraShortcutListXMLFile, NewFile(path), ExampleList(),
                    boost::make_shared<ShortcutCollectionPreferences>());
    saved.Save();
    const std::string before = test_support::ReadFile(path);

    // A name that is not UTF-8 cannot be stored: the save fails before any write.
    saved.GetCollection()->Append(Make("bad \xFF name", "ftp://h.example.com/"));
    EXPECT_ANY_THROW(saved.Save());
    EXPECT_ANY_THROW(SaveShortcutListFile(saved.GetCollection(), saved.GetPreferences(), *saved.GetFileRef()));
    EXPECT_EQ(test_support::ReadFile(path), before);
    size_t items = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++items;
    EXPECT_EQ(items, 1u) << "no temporary file is left behind";
}

TEST(ShortcutPropertyList, TheBuiltInFormIsAnArrayHoldingTheList)
{
    const fs::path folder = test_support::MakeScratchFolder("builtins");
    const fs::path path = folder / "builtins";
    PlistlibWrite(path, R"([[{'Name': 'Mirror', 'Remote Item': {'Options': {'Retries': 1},
        'Location': {'URL': 'ftp://mirror.example.com/pub/'}, 'Info': {}}}]])", false);
    const auto read = platform::ReadPropertyListFile(path);
    ASSERT_TRUE(read);
    const auto [list, preferences] = SavedData::FromBuiltInPropertyList(read.value);
    EXPECT_EQ(list->GetName(), "");
    EXPECT_EQ(Names(*list, kStored), std::vector<std::string>{"Mirror"});
    EXPECT_FALSE(preferences->IsDefault());
    EXPECT_THROW(SavedData::FromBuiltInPropertyList(nullptr), std::logic_error);
}

}  // namespace
