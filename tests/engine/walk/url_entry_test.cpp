// Addresses in the list a recursive command is given: an item in the
// window's folder is worked on at once, one elsewhere on the server makes
// the window change folder first, one on another server reconnects, and an
// address without a folder above the item is refused.
#include "engine/commands/commands.h"
#include "engine/commands/command_start.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "support/engine/engine_window_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace test_support;

namespace {

class UrlEntryTest : public EngineWindowTest {
protected:
    void SetUp() override
    {
        EngineWindowTest::SetUp();
        SetTextField(tw->work_dir, "/pub");
        SetTextField(tw->list_dir, "/pub");
        SetTextField(tw->home_dir, "/");
        tw->port_number = 21;
    }
    int32_t Delete(const std::string& address)
    {
        tw->namelist = std::make_shared<CodedFFnameList>();
        CodedFFname entry;
        entry.SetName(address.c_str());
        entry.code = UNKNOWN_FF_CODE;
        tw->namelist->Append(entry);
        tw->cur_cmd = cmd_Delete;
        const int32_t status = do_command_now(tw);
        RunPendingWork();
        return status;
    }
};

TEST_F(UrlEntryTest, AnItemInTheWindowsFolderIsDeletedAtOnce)
{
    protocol->answers["ftp_cwd"] = DomainError::FromOSStatus(-30006);  // not a folder: a file
    EXPECT_EQ(Delete("ftp://tester@127.0.0.1/pub/notes.txt"), 0);
    EXPECT_TRUE(Called("ftp_delete"));
    EXPECT_TRUE(EngineCallsStartingWith("ErrorSheet").empty());
}

TEST_F(UrlEntryTest, AnItemElsewhereOnTheServerChangesFolderFirst)
{
    protocol->answers["ftp_cwd"] = DomainError::FromOSStatus(-30006);  // the item is a file
    protocol->queued["ftp_cwd"] = {DomainError(), DomainError()};       // home, then the folder
    EXPECT_EQ(Delete("ftp://tester@127.0.0.1/other/notes.txt"), 0);
    // The folder is named relative to the home folder; the item is deleted
    // there, after the change.
    const std::vector<std::string>& calls = EngineCalls();
    const auto change = std::find(calls.begin(), calls.end(), "ftp_cwd other/");
    ASSERT_NE(change, calls.end());
    EXPECT_NE(std::find_if(change, calls.end(), [](const std::string& call) { return call.rfind("ftp_delete", 0) == 0; }),
              calls.end());
    EXPECT_STREQ(tw->cur_name.name, "notes.txt");
}

TEST_F(UrlEntryTest, AnItemOnAnotherServerReconnectsThere)
{
    EXPECT_EQ(Delete("ftp://someone:secret@127.0.0.2:2121/far/notes.txt"), 0);
    // The window set out to connect there (how far it got depends on the loop).
    EXPECT_FALSE(EngineCallsStartingWith("TransferStatusUI::SetState 7").empty());
    EXPECT_STREQ(tw->hostname, "127.0.0.2");
    EXPECT_EQ(tw->port_number, 2121);
    EXPECT_STREQ(tw->username, "someone");
    EXPECT_STREQ(tw->initial_path, "far/");
}

TEST_F(UrlEntryTest, AnAddressWithoutAFolderIsRefused)
{
    Delete("ftp://tester@127.0.0.1");
    const auto sheets = EngineCallsStartingWith("ErrorSheet");
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].rfind("ErrorSheet -50", 0), 0u);
}

}  // namespace
