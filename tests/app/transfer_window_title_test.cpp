// A transfer window's title on vsftpd follows its folder: the folder's name,
// then the name of the nearest saved shortcut at or above it on the same
// server, user, port, protocol and security, else the host.
#include "app/address_arguments.h"
#include "engine/services/shortcuts_window_services.h"
#include "engine/window/transfer_window.h"
#include "model/transfer_window_access.h"
#include "peers/vsftpd_server.h"
#include "prefs/preferences_table.h"
#include "shortcuts/nearest_shortcut.h"
#include "support/listed_shortcuts_window.h"
#include "support/engine/window_login.h"
#include "transfer_window_harness.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/transfer/window_actions.h"
#include "ui/transfer/window_title.h"

#include <QDialog>
#include <QToolButton>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <fstream>

namespace fs = std::filesystem;
using e2e::TransferWindowHarness;

namespace {

using test_support::ListedShortcuts;

RemoteItemSpecPtr Spec(const std::string& address)
{
    RemoteItemSpecPtr spec =
        RemoteItemSpec::FromURL(address, Utilities::TextEncodingList(Utilities::encodingUTF8), nullptr, {});
    EXPECT_TRUE(spec) << address;
    return spec;
}

ShortcutPtr MakeShortcut(const std::string& name, const std::string& address)
{
    return boost::make_shared<Shortcut>(name, boost::make_shared<ItemAccessSpec>(Spec(address), SessionOptions()),
                                        name);
}

std::string TitleOf(TransferWindowController* window)
{
    return window->windowTitle().remove("[*]").toStdString();
}

class TransferWindowTitleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = server.userRoot() / "sub";
        for (const char* folder : {"inner/deep", "other"}) fs::create_directories(root / folder);
        std::ofstream(root / "a.txt") << "alpha\n";
        ASSERT_TRUE(server.start());
    }

    void TearDown() override
    {
        TransferWindowShowNearestShortcut.Set(true);
        InstallShortcutsWindowServices(nullptr);
        e2e::CloseAllTransferWindows();
    }

    // The address of a folder below the user's home on this server.
    std::string Address(const std::string& path, const std::string& scheme = "ftp",
                        const std::string& user = "") const
    {
        return scheme + "://" + test_support::EscapedForAddress(user.empty() ? server.account().name : user) +
               "@127.0.0.1:" + std::to_string(server.port()) + path;
    }

    TransferWindowController* OpenAndLogIn(const std::string& path = "/sub/")
    {
        if (OpenTransferAddress(Address(path)) != 0) return nullptr;
        TransferWindowController* window = TransferWindowHarness::WaitForWindow();
        if (window == nullptr) return nullptr;
        QDialog* sheet = TransferWindowHarness::WaitForSheet(window, "passwordSheet");
        if (sheet == nullptr) return nullptr;
        TransferWindowHarness::AnswerPassword(sheet, server.account().password);
        if (!TransferWindowHarness::WaitFor([&] { return window->Record()->file_list_valid; })) return nullptr;
        if (!TransferWindowHarness::WaitForIdle(window->Record())) return nullptr;
        return window;
    }

    // Opens the folder row and waits for its listing.
    void Open(TransferWindowController* window, const QString& folder)
    {
        TransferWindowHarness::SelectNames(window, {folder});
        window->DoubleClick(false);
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
            return std::string(window->Record()->work_dir).ends_with("/" + folder.toStdString()) &&
                   window->Record()->file_list_valid;
        })) << TransferWindowHarness::Describe(window);
        ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    }

    test_peers::VsftpdServer server{{.anonymous = false, .localUser = true}};
    TransferWindowHarness harness;
    fs::path root;
};

TEST_F(TransferWindowTitleTest, TitleFollowsTheFolderAndItsNearestShortcut)
{
    InstallShortcutsWindowServices(std::make_unique<ListedShortcuts>(std::vector<ShortcutPtr>{
        MakeShortcut("Below", Address("/sub/inner/deep/")),
        MakeShortcut("Sub", Address("/sub/")),
        MakeShortcut("Inner", Address("/sub/inner/")),
        MakeShortcut("Inner again", Address("/sub/inner/")),
        MakeShortcut("Sub later", Address("/sub/")),
    }));
    TransferWindowController* window = OpenAndLogIn();
    ASSERT_NE(window, nullptr);
    TransferWindow* tw = window->Record();
    EXPECT_EQ(TitleOf(window), "sub -- Sub");
    // The title-bar folder icon rides on the path button.
    auto* pathButton = window->findChild<QToolButton*>("pathToolbarItem");
    ASSERT_NE(pathButton, nullptr);
    EXPECT_FALSE(pathButton->icon().isNull());

    // With the preference off every title uses the host.
    TransferWindowShowNearestShortcut.Set(false);
    UpdateAllTransferWindowTitles();
    EXPECT_EQ(TitleOf(window), "sub -- 127.0.0.1");
    TransferWindowShowNearestShortcut.Set(true);

    // While the folder is not known the title is the host alone.
    tw->work_dir_valid = false;
    UpdateTransferWindowTitleAndIcon(tw);
    EXPECT_EQ(TitleOf(window), "127.0.0.1");
    tw->work_dir_valid = true;
    UpdateTransferWindowTitleAndIcon(tw);
    EXPECT_EQ(TitleOf(window), "sub -- Sub");

    // A record without a window or id is left alone.
    for (int slot = 0; slot < kTransferWindowCount; ++slot)
        if (&twinds[slot] != tw) UpdateTransferWindowTitleAndIcon(&twinds[slot]);
    const uint32_t id = tw->window_id;
    tw->window_id = 0;
    tw->work_dir_valid = false;
    UpdateTransferWindowTitleAndIcon(tw);
    tw->window_id = id;
    tw->work_dir_valid = true;
    EXPECT_EQ(TitleOf(window), "sub -- Sub");

    // The deepest shortcut at or above the folder names it, the first of two
    // to one folder; one below the folder never does.
    Open(window, "inner");
    EXPECT_EQ(TitleOf(window), "inner -- Inner");
    TransferWindowHarness::SaveScreenshot(window, "transfer_window_title_shortcut");
    Open(window, "deep");
    EXPECT_EQ(TitleOf(window), "deep -- Below");

    // Parent Folder goes back up, and the title follows.
    PerformWindowAction(*window, "goToParent", nullptr);
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
        return std::string(tw->work_dir).ends_with("/sub/inner") && tw->file_list_valid;
    })) << TransferWindowHarness::Describe(window);
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(tw));
    EXPECT_EQ(TitleOf(window), "inner -- Inner");
}

// The account shut in its home, which it sees as the server's top folder.
class TopFolderTitleTest : public TransferWindowTitleTest {
protected:
    void SetUp() override
    {
        server.set("chroot_local_user", "YES");
        server.set("allow_writeable_chroot", "YES");
        TransferWindowTitleTest::SetUp();
    }
};

// The server's top folder has no name of its own: a slash stands for it.
TEST_F(TopFolderTitleTest, TheTopFolderIsASlash)
{
    TransferWindowController* window = OpenAndLogIn("/");
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(std::string(window->Record()->work_dir), "/") << TransferWindowHarness::Describe(window);
    EXPECT_EQ(TitleOf(window), "/ -- 127.0.0.1");
    TransferWindowHarness::SaveScreenshot(window, "transfer_window_title_top_folder");

    // A shortcut to the top names it; one to a folder below does not.
    InstallShortcutsWindowServices(std::make_unique<ListedShortcuts>(std::vector<ShortcutPtr>{
        MakeShortcut("Sub", Address("/sub/")),
        MakeShortcut("Top", Address("/")),
    }));
    UpdateAllTransferWindowTitles();
    EXPECT_EQ(TitleOf(window), "/ -- Top");
    // The recent connections ask the same shortcuts.
    const ShortcutPtr nearest = FindNearestShortcut(*Spec(Address("/sub/inner/")));
    ASSERT_TRUE(nearest);
    EXPECT_EQ(nearest->GetName(), "Sub");
}

TEST_F(TransferWindowTitleTest, AShortcutToAnotherAccountNeverNamesTheWindow)
{
    TransferWindowController* window = OpenAndLogIn();
    ASSERT_NE(window, nullptr);
    TransferWindow* tw = window->Record();
    const RemoteItemSpecConstPtr here =
        Deprecated::ItemAccessSpecForValidTransferWindowCurrentLocation(tw, true)->GetRemoteItemSpec();
    ASSERT_TRUE(here);
    const std::string otherPort = "ftp://" + test_support::EscapedForAddress(server.account().name) +
                                  "@127.0.0.1:" + std::to_string(server.port() + 1) + "/sub/";
    struct Case {
        const char* what;
        std::string address;
    };
    const std::vector<Case> cases = {
        {"another user", Address("/sub/", "ftp", "someone-else")},
        {"another port", otherPort},
        {"another protocol", Address("/sub/", "sftp")},
        {"another security", Address("/sub/", "ftps")},
        {"another host", "ftp://" + test_support::EscapedForAddress(server.account().name) + "@127.0.0.2:" +
                             std::to_string(server.port()) + "/sub/"},
    };
    for (const Case& row : cases) {
        ListedShortcuts shortcuts({MakeShortcut(row.what, row.address)});
        EXPECT_FALSE(FindShortcutForTransferWindow(tw, shortcuts, here)) << row.what;
    }
    // The control: the same account does name it.
    ListedShortcuts same({MakeShortcut("same", Address("/sub/"))});
    const ShortcutPtr found = FindShortcutForTransferWindow(tw, same, here);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetName(), "same");

    // Host names are compared as they are written.
    ListedShortcuts lower({MakeShortcut("lower", "ftp://u@example.test/pub/")});
    EXPECT_FALSE(FindShortcutForTransferWindow(tw, lower, Spec("ftp://u@Example.test/pub/")));
}

}  // namespace
