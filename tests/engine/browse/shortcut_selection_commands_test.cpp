// Commands on shortcuts selected in a shortcut list: one command per
// shortcut in its own folder, one asking sheet for them all with the ask
// flag, the missing-file-name alert, and names refused before any command.
#include "engine/browse/name_dialogs.h"
#include "engine/commands/commands.h"
#include "engine/services/shortcuts_window_services.h"
#include "engine/window/transfer_window.h"
#include "model/protocol.h"
#include "model/shortcut_services.h"
#include "support/engine/engine_window_test.h"
#include "support/headless_services.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

using namespace test_support;

namespace {

// Runs commands on shortcuts chosen by row and checks which folders open, which names each window
// gets and which sheets or alerts appear. ListServices turns rows into shortcuts and records
// sheets, while FolderGlue opens a window for each folder and keeps it for the checks and the
// clean-up. Commands start either with explicit rows through do_selection_command or from the
// list's selection through do_selection_command_dlog. The tests refer to the fixture's four
// shortcuts by their row numbers, 0 to 3.
ShortcutPtr Make(const std::string& url)
{
    auto location = RemoteItemSpec::FromURL(url, Utilities::TextEncodingList(Utilities::encodingUTF8), nullptr,
                                            {&IProtocol::FTP, &IProtocol::FTPS, &IProtocol::SFTP});
    return boost::make_shared<Shortcut>(url, boost::make_shared<ItemAccessSpec>(location, SessionOptions()),
                                        NewShortcutID());
}

// The list window's shortcuts: row r holds shortcuts[r].
class ListServices : public ShortcutsWindowServices {
public:
    explicit ListServices(std::vector<ShortcutPtr> list) : shortcuts(std::move(list)) {}
    std::vector<ShortcutPtr> ShortcutsAtRows(ShortcutListWindow*, const std::set<int>& rows) override
    {
        std::vector<ShortcutPtr> at;
        // The set yields rows in ascending order without duplicates, and at throws on a row
        // outside the list instead of reading past it.
        for (int row : rows) at.push_back(shortcuts.at(size_t(row)));
        return at;
    }
    std::set<int> SelectedRows(ShortcutListWindow*) override { return selected; }
    bool AskTextSheet(ShortcutListWindow* window, const std::string& prompt,
                      std::function<void(const std::string&)>) override
    {
        // The reply function is dropped, so a sheet is never answered and no command can follow
        // from it. Returning false tells the caller that no sheet was shown.
        if (takesSheets) sheets.emplace_back(window, prompt);
        return takesSheets;
    }
    std::vector<ShortcutPtr> shortcuts;
    std::set<int> selected;
    bool takesSheets = true;
    std::vector<std::pair<ShortcutListWindow*, std::string>> sheets;  // each sheet shown on a list window
};

// Each command's folder opens a window of its own.
class FolderGlue : public RecordingGlue {
public:
    TransferWindow* FindOrOpenTransferWindow(const RemoteItemSpec& spec, int32_t, bool, TransferWindow*, bool,
                                             bool) override
    {
        // A new window opens at every call and none is reused, so opened and folders stay in step:
        // opened[i] belongs to folders[i].
        TransferWindow* window = OpenTestWindow();
        folders.push_back(spec.GetPath());
        opened.push_back(window);
        return window;
    }
    std::vector<std::string> folders;
    std::vector<TransferWindow*> opened;
};

class ShortcutSelectionCommandsTest : public EngineWindowTest {
protected:
    ShortcutSelectionCommandsTest() : EngineWindowTest(false) {}
    void SetUp() override
    {
        EngineWindowTest::SetUp();
        auto installed = std::make_unique<FolderGlue>();
        // The raw pointers glue and list are taken before ownership moves to the engine; they are
        // valid only while these services stay installed.
        glue = installed.get();
        InstallTransferWindowGlue(std::move(installed));
        // Row 0 is the server's top folder and names no item. Rows 1 and 2 are files in different
        // folders, and row 3 has a last part that decodes to "..".
        auto services = std::make_unique<ListServices>(std::vector<ShortcutPtr>{
            Make("ftp://u@127.0.0.1/"), Make("ftp://u:pw@127.0.0.1/pub/a.txt"),
            Make("ftp://u@127.0.0.1/srv/b.txt"), Make("ftp://u@127.0.0.1/pub/%2E%2E")});
        list = services.get();
        InstallShortcutsWindowServices(std::move(services));
        ClearRecordedCalls();
    }
    void TearDown() override
    {
        // These windows are not the fixture's own tw, so they are closed here, while the glue that
        // lists them can still be reached.
        for (TransferWindow* window : glue->opened) {
            window->protocol.reset();
            CloseTestWindow(window);
        }
        // Installing the plain services replaces ListServices, so list must not be used from here
        // on.
        InstallShortcutsWindowServices(std::make_unique<ShortcutsWindowServices>());
        EngineWindowTest::TearDown();
    }
    static std::vector<std::string> Names(const TransferWindow* window)
    {
        std::vector<std::string> names;
        CodedFFname entry;
        // A window that was given no names may have a null list, which yields an empty vector.
        for (int i = 1; window->namelist && window->namelist->Get(i, entry); ++i) names.push_back(entry.name);
        return names;
    }
    std::vector<std::string> ErrorAlerts() const
    {
        std::vector<std::string> messages;
        for (const RecordedAlert& alert : RecordedAlerts())
            if (alert.kind == "RunErrorAlert") messages.push_back(alert.message);
        return messages;
    }

    // Serves as an identity only: the tests pass its address and compare it with the window
    // recorded for a sheet.
    ShortcutListWindow handle;
    FolderGlue* glue = nullptr;
    ListServices* list = nullptr;
};

TEST_F(ShortcutSelectionCommandsTest, WithoutAskingEachShortcutRunsInItsOwnFolder)
{
    do_selection_command(cmd_Get, nullptr, &handle, {1, 2}, 0x40000, false, nullptr);
    // Each path is split at its last slash: /pub/a.txt gives the folder "pub/" and the name a.txt.
    EXPECT_EQ(glue->folders, (std::vector<std::string>{"pub/", "srv/"}));
    ASSERT_EQ(glue->opened.size(), 2u);
    EXPECT_EQ(glue->opened[0]->cur_cmd, uint32_t(cmd_Get));
    EXPECT_EQ(Names(glue->opened[0]), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(Names(glue->opened[1]), std::vector<std::string>{"b.txt"});
    EXPECT_TRUE(ErrorAlerts().empty());

    // The server's top folder names no item, which a get does without.
    do_selection_command(cmd_Get, nullptr, &handle, {0}, 0x40000, false, nullptr);
    // The record is not cleared in between, so the two folders from the first command plus this
    // one make three.
    EXPECT_EQ(glue->folders.size(), 3u);
    EXPECT_EQ(glue->folders.back(), "");
    EXPECT_TRUE(ErrorAlerts().empty());
}

TEST_F(ShortcutSelectionCommandsTest, AskingShowsOneSheetForTheSelectedShortcutsOnTheListWindow)
{
    // The asking command receives no rows, so the selection has to come from the list's services.
    list->selected = {1, 2};
    do_selection_command_dlog(cmd_Get, nullptr, &handle, 0x40040, true, nullptr);
    using Sheet = std::pair<ShortcutListWindow*, std::string>;
    // Two shortcuts are selected, yet one sheet appears, attached to the list window.
    EXPECT_EQ(list->sheets, (std::vector<Sheet>{{&handle, "Get items at URL:"}}));
    EXPECT_TRUE(EngineCallsStartingWith("ShowEnterLongNameSheetForCommand").empty());
    // No folder opens while the question is unanswered.
    EXPECT_TRUE(glue->folders.empty());

    // A list that cannot take a sheet: the sheet without a window instead.
    list->takesSheets = false;
    do_selection_command_dlog(cmd_Get, nullptr, &handle, 0x40040, true, nullptr);
    EXPECT_EQ(EngineCallsStartingWith("ShowEnterLongNameSheetForCommand"),
              std::vector<std::string>{"ShowEnterLongNameSheetForCommand Get items at URL:"});
    // The refused sheet was not recorded, so the count still shows only the first one.
    EXPECT_EQ(list->sheets.size(), 1u);
    EXPECT_TRUE(glue->folders.empty());
}

TEST_F(ShortcutSelectionCommandsTest, ALocationWithoutANameUnderAFileCommandAlertsAndUnsafeNamesAreRefused)
{
    // The view stops at the location without a file name: the file after
    // it is not viewed either.
    do_selection_command(cmd_View, nullptr, &handle, {0, 1}, 0x10, false, nullptr);
    EXPECT_EQ(ErrorAlerts(), std::vector<std::string>{"Error: the Uniform Resource Locator (URL) you provided does "
                                                      "not include a filename, and this action requires a "
                                                      "filename."});
    // Row 1 is a proper file, so an empty record shows that the command ended at row 0 instead of
    // skipping it.
    EXPECT_TRUE(glue->folders.empty());

    // Without this, the alert from the view would be counted together with the one expected next.
    ClearRecordedCalls();
    do_selection_command(cmd_Get, nullptr, &handle, {3}, 0x40000, false, nullptr);
    // The name arrives encoded as %2E%2E, so the refusal has to look at the decoded form, which
    // means the parent folder.
    EXPECT_EQ(ErrorAlerts().size(), 1u);
    EXPECT_TRUE(glue->folders.empty()) << "no command runs on \"..\"";
}

}  // namespace
