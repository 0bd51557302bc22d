// Shortcuts opened from a shortcut list window on vsftpd: a folder shortcut
// shows its listing, a file shortcut downloads the file from its folder in
// the same window, and Alt opens new connection windows instead.
#include "engine/window/transfer_window.h"
#include "peers/vsftpd_server.h"
#include "support/engine/window_login.h"
#include "support/test_home.h"
#include "transfer_window_harness.h"
#include "ui/shortcuts/shortcut_list_actions.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"
#include "ui/transfer/transfer_window_controller.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <fstream>

namespace fs = std::filesystem;
using e2e::TransferWindowHarness;

namespace {

ShortcutPtr MakeShortcut(const std::string& name, const std::string& address)
{
    RemoteItemSpecPtr spec =
        RemoteItemSpec::FromURL(address, Utilities::TextEncodingList(Utilities::encodingUTF8), nullptr, {});
    EXPECT_TRUE(spec) << address;
    return boost::make_shared<Shortcut>(name, boost::make_shared<ItemAccessSpec>(spec, SessionOptions()), name);
}

class ShortcutOpenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(server.userRoot() / "sub" / "inner");
        std::ofstream(server.userRoot() / "sub" / "a.txt") << "alpha, the shortcut's file\n";
        ASSERT_TRUE(server.start());
    }
    void TearDown() override { e2e::CloseAllTransferWindows(); }

    std::string Address(const std::string& path) const
    {
        return "ftp://" + test_support::EscapedForAddress(server.account().name) + ":" +
               test_support::EscapedForAddress(server.account().password) + "@127.0.0.1:" +
               std::to_string(server.port()) + path;
    }

    test_peers::VsftpdServer server{{.anonymous = false, .localUser = true}};
    TransferWindowHarness harness;
};

TEST_F(ShortcutOpenTest, AFolderShortcutListsAndAFileShortcutDownloadsInTheSameWindow)
{
    auto list = boost::make_shared<ShortcutCollection>(std::string());
    list->Append(MakeShortcut("A folder", Address("/sub/")));
    ShortcutPtr file = MakeShortcut("B file", Address("/sub/a.txt"));
    file->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetInfoPtr()->SetIsFile(true);
    list->Append(file);
    ShortcutListWindowController shortcuts;
    shortcuts.populateWithShortcuts(list);
    shortcuts.show();

    shortcuts.selectItem(0, true);
    ShortcutListActions::doubleClick(shortcuts);
    TransferWindowController* window = TransferWindowHarness::WaitForWindow();
    ASSERT_NE(window, nullptr);
    TransferWindow* tw = window->Record();
    ASSERT_TRUE(TransferWindowHarness::WaitFor(
        [&] { return std::string(tw->work_dir).ends_with("/sub") && tw->file_list_valid; }))
        << TransferWindowHarness::Describe(window);
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(tw));
    EXPECT_TRUE(TransferWindowHarness::RowNames(window).contains("a.txt"));
    TransferWindowHarness::SaveScreenshot(window, "shortcut-opened");

    shortcuts.selectAll(false);
    shortcuts.selectItem(1, true);
    ShortcutListActions::doubleClick(shortcuts);
    // No download folder is set in the test home: the engine asks for one.
    QDialog* chooser = TransferWindowHarness::WaitForSheet(window, "chooseFolderSheet");
    ASSERT_NE(chooser, nullptr) << TransferWindowHarness::Describe(window);
    TransferWindowHarness::ChooseFolder(chooser, harness.downloads);
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(tw));
    const fs::path downloaded = harness.downloads / "a.txt";
    ASSERT_TRUE(fs::exists(downloaded)) << TransferWindowHarness::Describe(window);
    EXPECT_EQ(test_support::ReadFile(downloaded), test_support::ReadFile(server.userRoot() / "sub" / "a.txt"));
    EXPECT_EQ(TransferWindowHarness::WaitForWindow(1), window) << "the same server's window is reused";
}

}  // namespace
