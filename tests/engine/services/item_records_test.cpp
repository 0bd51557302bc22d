// Location records and addresses of a window's folder, its entries and
// paths on its server; the entry that stands for a record's address; and
// the reduction of chosen local items to those not inside another.
#include "engine/services/item_records.h"
#include "engine/services/local_items.h"
#include "engine/window/transfer_window.h"
#include "support/engine/engine_window_test.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;
using namespace test_support;

namespace {

class ItemRecords : public EngineWindowTest {
protected:
    ItemRecords() : EngineWindowTest(false) {}
    void SetUp() override
    {
        EngineWindowTest::SetUp();
        SetTextField(tw->hostname, "ftp.example.com");
        SetTextField(tw->username, "joe");
        SetTextField(tw->password, "secret-pw");
        tw->port_number = 21;
        tw->server_type = 1;
        SetTextField(tw->home_dir, "/home/joe");
        SetTextField(tw->work_dir, "/home/joe/www");
        tw->work_dir_valid = true;
    }
};

TEST_F(ItemRecords, CurrentLocationURLCarriesThePasswordOnlyWhenAsked)
{
    char address[kLocationURLBufferSize];
    ASSERT_TRUE(CurrentLocationURL(tw, address, false));
    EXPECT_STREQ(address, "ftp://joe:@ftp.example.com/www/");
    ASSERT_TRUE(CurrentLocationURL(tw, address, true));
    EXPECT_STREQ(address, "ftp://joe:secret-pw@ftp.example.com/www/");
    // The glue's address, for notifications and editors, never has it
    // ("joe:" marks a user without the password).
    EXPECT_EQ(GetTransferWindowGlue().CurrentLocationURL(tw), "ftp://joe:@ftp.example.com/www/");
}

TEST_F(ItemRecords, AnAddressThatDoesNotFitIsRefusedNotCut)
{
    char address[64];
    std::memset(address, 'z', sizeof address);
    EXPECT_FALSE(CurrentLocationURL(tw, address, true, 20));
    EXPECT_EQ(address[0], 'z');
    // A window without a current folder has no address.
    tw->work_dir_valid = false;
    char full[kLocationURLBufferSize] = "untouched";
    EXPECT_FALSE(CurrentLocationURL(tw, full, false));
    EXPECT_STREQ(full, "untouched");
    EXPECT_EQ(GetTransferWindowGlue().CurrentLocationURL(tw), "");
}

TEST_F(ItemRecords, RecordsOfEntriesAndPaths)
{
    CodedFFname entry;
    entry.SetName("index.html");
    entry.code = DOC_FF_CODE;
    entry.size = 1234;
    entry.ldate = 3000000000;
    CodedURL record;
    CodedURLInitHeader(record);
    MakeItemRecordWithURL(entry, tw, record);
    EXPECT_STREQ(CodedURLName(record), "index.html");
    EXPECT_STREQ(CodedURLLocation(record), "ftp://joe:@ftp.example.com/www/index.html");
    EXPECT_EQ(record.size, 1234);
    EXPECT_EQ(GetTransferWindowGlue().TransferWindowItemURL(tw, entry), "ftp://joe:@ftp.example.com/www/index.html");

    MakeItemRecordForPath("/etc/motd", tw, record);
    EXPECT_STREQ(CodedURLName(record), "motd");
    EXPECT_STREQ(CodedURLLocation(record), "ftp://joe:@ftp.example.com/%2Fetc/motd");
    EXPECT_EQ(std::string(CodedURLLocation(record)).find("secret"), std::string::npos);
    // The server's top folder is named after the host.
    MakeItemRecordForPath("/home/joe", tw, record);
    EXPECT_STREQ(CodedURLName(record), "ftp.example.com");
}

TEST_F(ItemRecords, UnpackingARecordGivesItsAddressAsTheName)
{
    CodedURL record;
    CodedURLInitHeader(record);
    record.date = 42;
    record.size = 99;
    record.code = FOLDER_FF_CODE;
    record.authentication = 3;
    record.encrypt = 1;
    CodedURLSetName(record, "My Shortcut");
    ASSERT_TRUE(CodedURLSetLocation(record, "sftp://joe@host/folder/"));
    CodedFFname entry;
    entry.permissions = 0644;
    UnpackCodedFFname(record, entry);
    EXPECT_STREQ(entry.name, "sftp://joe@host/folder/");
    EXPECT_EQ(entry.ldate, 42);
    EXPECT_EQ(entry.size, 99);
    EXPECT_EQ(entry.code, FOLDER_FF_CODE);
    EXPECT_EQ(entry.authentication, 3);
    EXPECT_EQ(entry.encrypt, 1);
    EXPECT_EQ(entry.permissions, 0644u) << "other fields are left alone";
}

TEST(LocalItems, RemoveNestedItemsKeepsTheOutermostInOrder)
{
    const fs::path root = MakeScratchFolder("nested");
    for (const char* file : {"A/b", "A/deep/er/e", "C/d", "C/e"}) WriteFile(root / file, "x");
    const auto ref = [&](const char* name) { return Utilities::FileRef((root / name).string(), false); };
    const auto names = [&](const std::vector<Utilities::FileRef>& items) {
        std::vector<std::string> result;
        for (const auto& item : items) result.push_back(fs::path(item.GetPath()).lexically_relative(root).string());
        return result;
    };
    struct Case {
        std::vector<const char*> chosen;
        std::vector<std::string> expected;
    } const cases[] = {
        {{"A", "A/b", "C/d"}, {"A", "C/d"}},
        {{"A/b", "A"}, {"A"}},
        {{"A/deep/er/e", "A"}, {"A"}},
        {{"C/d", "C/e"}, {"C/d", "C/e"}},
        {{"C/e", "A/b", "C/d"}, {"C/e", "A/b", "C/d"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        std::vector<Utilities::FileRef> items;
        std::string trace;
        for (const char* name : c.chosen) {
            items.push_back(ref(name));
            trace += std::string(name) + " ";
        }
        SCOPED_TRACE(trace);
        EXPECT_EQ(names(RemoveNestedItems(items)), c.expected);
    }
}

}  // namespace
