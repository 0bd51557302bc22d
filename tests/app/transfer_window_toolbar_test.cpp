// A transfer window on vsftpd as a person sees it: the Refresh button is
// off while the window is not connected and while it downloads (a click
// then opens no second connection), and on again when idle or with
// "PowerUserAsync" once Ludra becomes active again; the file list shows each
// entry's own type icon; a folder of one item says "1 item".
#include "app/address_arguments.h"
#include "engine/services/window_glue.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "peers/vsftpd_server.h"
#include "prefs/preferences_table.h"
#include "support/engine/window_login.h"
#include "support/scoped_preference.h"
#include "transfer_window_harness.h"
#include "ui/icon.h"
#include "ui/shell/app_delegate.h"
#include "ui/transfer/file_list_model.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/transfer/transfer_window_list.h"
#include "ui/transfer/window_lifecycle.h"

#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using e2e::TransferWindowHarness;

namespace {

QImage Pixels(const QIcon& icon) { return icon.pixmap(32, 32).toImage(); }

QModelIndex NameCell(TransferWindowController* window, const QString& name)
{
    QAbstractItemModel* model = window->Table().model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data().toString() == name) return model->index(row, 0);
    return {};
}

class ToolbarAndIconsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No icon theme is set here: on a bare X server, as outside a
        // desktop session, the program finds its type icons by itself.
        const fs::path root = server.userRoot() / "sub";
        fs::create_directories(root / "one");
        e2e::WriteRandomFile(root / "large.bin", 48u << 20, 7);
        // The eight bytes that begin every PNG file.
        std::ofstream(root / "picture.png", std::ios::binary) << "\x89PNG\r\n\x1a\n";
        std::ofstream(root / "notes.txt") << "notes\n";
        std::ofstream(root / "one" / "only.txt") << "only\n";
        // Slow enough that the download is still running while it is looked at.
        server.set("local_max_rate", "1000000");
        ASSERT_TRUE(server.start());
    }
    void TearDown() override { e2e::CloseAllTransferWindows(); }

    TransferWindowController* LogIn()
    {
        const std::string address = "ftp://" + test_support::EscapedForAddress(server.account().name) +
                                    "@127.0.0.1:" + std::to_string(server.port()) + "/sub/";
        if (OpenTransferAddress(address) != 0) return nullptr;
        TransferWindowController* window = TransferWindowHarness::WaitForWindow();
        if (window == nullptr) return nullptr;
        QDialog* password = TransferWindowHarness::WaitForSheet(window, "passwordSheet");
        if (password == nullptr) return nullptr;
        TransferWindowHarness::AnswerPassword(password, server.account().password);
        if (!TransferWindowHarness::WaitFor([&] { return TransferWindowHarness::RowNames(window).size() >= 4; }))
            return nullptr;
        TransferWindowHarness::WaitForIdle(window->Record());
        return window;
    }

    test_peers::VsftpdServer server{{.anonymous = false, .localUser = true}};
};

TEST_F(ToolbarAndIconsTest, RefreshIsOffUntilConnectedAndWhileDownloading)
{
    TransferWindowHarness harness;
    // A window that is not connected yet.
    TransferWindow* fresh = nullptr;
    ASSERT_EQ(NewTransferWindow("fresh", &fresh), 0);
    TransferWindowController* unconnected = ControllerOf(fresh);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(unconnected));
    QToolButton* idleRefresh = unconnected->findChild<QToolButton*>("refreshButton");
    ASSERT_NE(idleRefresh, nullptr);
    EXPECT_FALSE(idleRefresh->isEnabled()) << "not connected";
    QTest::mouseClick(idleRefresh, Qt::LeftButton);
    EXPECT_EQ(TransferWindowsInOrder().size(), 1u);
    EXPECT_EQ(fresh->ludra_state, WindowState::NOT_CONNECTED);
    unconnected->CloseWithoutAsking();
    ASSERT_TRUE(TransferWindowHarness::WaitFor([] { return TransferWindowsInOrder().empty(); }));

    TransferWindowController* window = LogIn();
    ASSERT_NE(window, nullptr);
    QToolButton* refresh = window->findChild<QToolButton*>("refreshButton");
    ASSERT_NE(refresh, nullptr);
    EXPECT_TRUE(refresh->isEnabled()) << "idle";
    // The pointer over it lights the arrow.
    QTest::mouseMove(refresh);
    const QImage lit = Pixels(Utilities::LoadBundleImage("arrow-clockwise-mouseover"));
    EXPECT_TRUE(TransferWindowHarness::WaitFor([&] { return Pixels(refresh->icon()) == lit; },
                                               std::chrono::seconds(5)));
    TransferWindowHarness::SaveScreenshot(window, "transfer-window-refresh-hover");
    QTest::mouseMove(window->Table().viewport());

    // A download, started with a double-click on its row.
    const QModelIndex large = NameCell(window, "large.bin");
    ASSERT_TRUE(large.isValid());
    QTest::mouseClick(window->Table().viewport(), Qt::LeftButton, {}, window->Table().visualRect(large).center());
    QTest::mouseDClick(window->Table().viewport(), Qt::LeftButton, {}, window->Table().visualRect(large).center());
    QDialog* chooser = TransferWindowHarness::WaitForSheet(window, "chooseFolderSheet");
    ASSERT_NE(chooser, nullptr) << TransferWindowHarness::Describe(window);
    TransferWindowHarness::ChooseFolder(chooser, harness.downloads);
    const fs::path arriving = harness.downloads / "large.bin";
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return fs::exists(arriving) && fs::file_size(arriving) > 0; }));
    ASSERT_TRUE(IsTransferWindowBusy(window->Record()));
    EXPECT_FALSE(refresh->isEnabled()) << "downloading";
    TransferWindowHarness::SaveScreenshot(window, "transfer-window-refresh-downloading");
    QTest::mouseClick(refresh, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(TransferWindowsInOrder().size(), 1u) << "no second window, no second connection";

    // With "PowerUserAsync" the button is on while busy, from the next time
    // Ludra becomes active (the preference is set in another window).
    {
        test_support::ScopedPreference<bool> async(PowerUserAsync, true);
        LudraAppDelegate::Shared().ApplicationDidBecomeActive();
        EXPECT_TRUE(refresh->isEnabled());
    }
    LudraAppDelegate::Shared().ApplicationDidBecomeActive();
    EXPECT_FALSE(refresh->isEnabled());
    QToolButton* stop = window->findChild<QToolButton*>("stopButton");
    ASSERT_NE(stop, nullptr);
    QTest::mouseClick(stop, Qt::LeftButton);
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    EXPECT_TRUE(refresh->isEnabled()) << "idle again";
}

TEST_F(ToolbarAndIconsTest, EachEntryShowsItsTypeIconAndOneItemIsSingular)
{
    TransferWindowHarness harness;
    TransferWindowController* window = LogIn();
    ASSERT_NE(window, nullptr);
    const QModelIndex picture = NameCell(window, "picture.png");
    const QModelIndex notes = NameCell(window, "notes.txt");
    const QModelIndex folder = NameCell(window, "one");
    ASSERT_TRUE(picture.isValid() && notes.isValid() && folder.isValid());
    const QImage pictureIcon = Pixels(qvariant_cast<QIcon>(picture.data(Qt::DecorationRole)));
    const QImage notesIcon = Pixels(qvariant_cast<QIcon>(notes.data(Qt::DecorationRole)));
    const QImage folderIcon = Pixels(qvariant_cast<QIcon>(folder.data(Qt::DecorationRole)));
    EXPECT_FALSE(pictureIcon.isNull());
    EXPECT_FALSE(notesIcon.isNull());
    EXPECT_NE(pictureIcon, notesIcon) << "an image and a text file look different";
    EXPECT_NE(pictureIcon, folderIcon);
    EXPECT_NE(notesIcon, folderIcon);
    TransferWindowHarness::SaveScreenshot(window, "transfer-window-type-icons");

    // Into the folder of one item.
    const QPoint at = window->Table().visualRect(folder).center();
    QTest::mouseClick(window->Table().viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(window->Table().viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
        return TransferWindowHarness::RowNames(window) == QStringList{"only.txt"};
    })) << TransferWindowHarness::RowNames(window).join(", ").toStdString();
    TransferWindowHarness::WaitForIdle(window->Record());
    auto* count = window->findChild<QLabel*>("itemCountTextField");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), "1 item");
}

}  // namespace
