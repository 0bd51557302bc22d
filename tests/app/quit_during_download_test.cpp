// Quitting while a window downloads from vsftpd: the window warns, Cancel
// keeps the program and the download, and the warning's Close lets the
// quit go on: the preferences, the recent folders and whether the default
// shortcuts window was on screen are saved (read back by Python's
// plistlib).
#include "app/address_arguments.h"
#include "engine/services/recent_folders.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "peers/vsftpd_server.h"
#include "platform/user_defaults.h"
#include "prefs/preferences_table.h"
#include "support/engine/window_login.h"
#include "support/test_home.h"
#include "transfer_window_harness.h"
#include "ui/shell/app_delegate.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/transfer/window_lifecycle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using e2e::TransferWindowHarness;

namespace {

// Gives null while no alert is visible, so callers poll it through WaitFor. Hidden boxes are
// passed over, so a dismissed warning that still exists as a child is not taken for a new one.
QMessageBox* BusyWarning(QWidget* window)
{
    for (QMessageBox* box : window->findChildren<QMessageBox*>())
        if (box->isVisible() && box->objectName() == "alert") return box;
    return nullptr;
}

// Finds the button by object name, not by its label. A failed assertion here returns from this
// helper only; the calling test runs on.
void Press(QMessageBox* box, const char* button)
{
    QAbstractButton* pressed = box->findChild<QAbstractButton*>(button);
    ASSERT_NE(pressed, nullptr) << button;
    pressed->click();
}

TEST(QuitDuringDownload, WarnsCancelKeepsItCloseSavesAndQuits)
{
    test_peers::VsftpdServer server{{.anonymous = false, .localUser = true}};
    const fs::path root = server.userRoot() / "sub";
    fs::create_directories(root);
    // 64u << 20 is 67,108,864 bytes; at the 1,000,000 bytes per second set below, the transfer
    // takes about 67 seconds, long enough for both quit attempts.
    e2e::WriteRandomFile(root / "large.bin", 64u << 20, 5);
    std::ofstream(root / "a.txt") << "alpha\n";
    std::ofstream(root / "b.txt") << "beta\n";
    // A download that lasts until the test is done with it.
    server.set("local_max_rate", "1000000");
    ASSERT_TRUE(server.start());
    TransferWindowHarness harness;

    // The address holds the user name but no password, so the window asks for it in the sheet
    // answered below.
    const std::string address = "ftp://" + test_support::EscapedForAddress(server.account().name) + "@127.0.0.1:" +
                                std::to_string(server.port()) + "/sub/";
    ASSERT_EQ(OpenTransferAddress(address), 0);
    TransferWindowController* window = TransferWindowHarness::WaitForWindow();
    ASSERT_NE(window, nullptr);
    QDialog* password = TransferWindowHarness::WaitForSheet(window, "passwordSheet");
    ASSERT_NE(password, nullptr);
    TransferWindowHarness::AnswerPassword(password, server.account().password);
    // Three rows are the three files written above; the listing must be complete and the window
    // idle before a row is selected.
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return TransferWindowHarness::RowNames(window).size() >= 3; }));
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    TransferWindowHarness::SelectNames(window, {"large.bin"});
    window->DoubleClick(false);
    QDialog* chooser = TransferWindowHarness::WaitForSheet(window, "chooseFolderSheet");
    ASSERT_NE(chooser, nullptr);
    TransferWindowHarness::ChooseFolder(chooser, harness.downloads);
    const fs::path arriving = harness.downloads / "large.bin";
    // A size above zero shows that data is flowing, so the window is busy when the quit is
    // requested.
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return fs::exists(arriving) && fs::file_size(arriving) > 0; }));
    // Kept because the window goes away later: the ID can still be looked up then, while the
    // pointer must not be used.
    const uint32_t id = window->WindowID();

    LudraAppDelegate& delegate = LudraAppDelegate::Shared();
    // One delegate for the program: this quit starts from it as at program
    // start, not from the quit of an earlier run.
    delegate.ResetForTesting();

    // Cancel keeps the window and its download.
    delegate.ApplicationShouldTerminate();
    QMessageBox* warning = nullptr;
    // The lambda stores the box it finds in warning, so the same box is examined and pressed after
    // the wait.
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return (warning = BusyWarning(window)) != nullptr; }));
    EXPECT_NE(warning->text().toStdString().find("127.0.0.1"), std::string::npos) << warning->text().toStdString();
    Press(warning, "secondButton");
    // Waits for the first warning to go, so that the search after the second quit request cannot
    // find it again.
    TransferWindowHarness::WaitFor([&] { return BusyWarning(window) == nullptr; });
    // Measured after Cancel has taken effect; growth beyond this size can only come from a
    // download that went on.
    const uintmax_t sizeAtCancel = fs::file_size(arriving);
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return fs::file_size(arriving) > sizeAtCancel; }))
        << "the download goes on";
    ASSERT_NE(TransferWindowFromID(id), nullptr);
    EXPECT_TRUE(IsTransferWindowBusy(TransferWindowFromID(id)));

    // Close lets the quit go on; the terminate steps save.
    CacheTimeout.Set(77);
    // Set to true on purpose: the False read back below then shows that the quit stored the real
    // state of the shortcuts window over this value.
    ShortcutListVisible.Set(true);
    const fs::path domain = platform::UserDefaults::Domain(platform::kApplicationDomain).filePath();
    delegate.ApplicationShouldTerminate();
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return (warning = BusyWarning(window)) != nullptr; }));
    Press(warning, "firstButton");
    // From here on the window is looked up by ID only, as closing it may already have destroyed
    // the object behind the pointer.
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return TransferWindowFromID(id) == nullptr; }))
        << "the busy window closes";
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return fs::exists(domain) && fs::exists(RecentFoldersFilePath()); }));
    const test_support::CommandResult read = test_support::RunCommand(
        "python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
        "print(d.get('CacheTimeout'), d.get('ShortcutListVisible'))\" '" +
        domain.string() + "'");
    EXPECT_EQ(read.status, 0) << read.output;
    // A key missing from the file would print None, so the exact match also shows that both keys
    // were written.
    EXPECT_EQ(read.output, "77 False\n") << "saved, and no shortcuts window was on screen";
    const test_support::CommandResult folders = test_support::RunCommand(
        "python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
        "print(any('/sub' in str(v) for v in d.values()))\" '" +
        RecentFoldersFilePath().string() + "'");
    // Each top-level value is turned into text and searched for "/sub", the folder opened above,
    // so the check does not depend on how an entry is laid out.
    EXPECT_EQ(folders.output, "True\n") << "the recent folders are saved";
}

}  // namespace
