// Shortcuts dragged and dropped against vsftpd: the files a drag of list
// rows promises are fetched by one download with one login and land at
// their promised paths, whichever comes first, the promise or the item; a
// missing file fails only its own promise; "OverwriteFiles" puts an item
// the receiver renamed in place of the old one (which goes to the Trash).
// Local files dropped on a folder shortcut are stored there in name order.
#include "app/address_arguments.h"
#include "engine/window/transfer_window.h"
#include "peers/vsftpd_server.h"
#include "prefs/preferences_table.h"
#include "support/engine/window_login.h"
#include "support/test_home.h"
#include "transfer_window_harness.h"
#include "ui/shortcuts/shortcut_list_drag_and_drop.h"
#include "ui/shortcuts/shortcut_list_drop.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"
#include "ui/shortcuts/shortcut_pasteboard_writers.h"
#include "ui/shortcuts/shortcut_promises.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/transfer/window_drag_and_drop.h"

#include <QApplication>
#include <QDialog>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QWindow>
#include <QTableView>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <fstream>
#include <memory>

namespace fs = std::filesystem;
using e2e::TransferWindowHarness;

namespace {

// Each test gets a new fixture, hence its own server object, list and log. Members are destroyed
// in reverse order, so the drag's data and the list go before the harness and the server they were
// used with.
class ShortcutDragTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before any test builds a drag, since DragRows expects the drag to come with
        // promise info.
        InstallShortcutPromiseWriters();
        fs::create_directories(server.userRoot() / "sub");
        std::ofstream(server.userRoot() / "sub" / "a.txt") << "alpha\n";
        std::ofstream(server.userRoot() / "sub" / "b.txt") << "beta\n";
        ASSERT_TRUE(server.start());
        promised = harness.downloads / "Desktop";
        fs::create_directories(promised);
    }
    void TearDown() override
    {
        // The preference outlives the fixture, so a test that turned it on must not leave it on
        // for the next, even when it stopped at a failed assertion.
        OverwriteFiles.Set(false);
        e2e::CloseAllTransferWindows();
    }
    // The address without the password: records never carry one, so the
    // window that downloads asks for it.
    std::string Address(const std::string& path) const
    {
        return "ftp://" + test_support::EscapedForAddress(server.account().name) + "@127.0.0.1:" +
               std::to_string(server.port()) + path;
    }
    // The name serves as the first and last argument of the shortcut. A path that can't be parsed
    // is reported with the path in the message.
    ShortcutPtr MakeShortcut(const std::string& name, const std::string& path) const
    {
        RemoteItemSpecPtr spec =
            RemoteItemSpec::FromURL(Address(path), Utilities::TextEncodingList(Utilities::encodingUTF8), nullptr, {});
        EXPECT_TRUE(spec) << path;
        return boost::make_shared<Shortcut>(name, boost::make_shared<ItemAccessSpec>(spec, SessionOptions()), name);
    }
    // The list window's drag of all its rows, its promise info started.
    void DragRows(const std::vector<ShortcutPtr>& rows)
    {
        // The order matters: the rows must be in the list and selected before the drag's data is
        // built from the selection, and the source is asked for only once that data exists.
        auto list = boost::make_shared<ShortcutCollection>(std::string());
        for (const ShortcutPtr& row : rows) list->Append(row);
        shortcuts.populateWithShortcuts(list);
        shortcuts.selectAll(true);
        // Takes ownership of the new data and frees that of an earlier drag, so a test may call
        // this once for each pass of a loop.
        dragged.reset(DraggedShortcutRowsData(shortcuts));
        ASSERT_TRUE(dragged);
        // Not owned: the pointer is got from the list window, which the fixture keeps until the
        // test is over.
        source = ShortcutListDragSourceOf(shortcuts);
        ASSERT_NE(source, nullptr);
        ASSERT_TRUE(source->currentPromiseInfo());
    }
    // A window logged in to the server's folder, which the drag's download
    // and the drop's upload reuse: the records carry no password, and no
    // keyring runs here to give it.
    TransferWindowController* OpenLoggedInWindow()
    {
        // Returns null at the first step that fails, so callers need a single check. It expects a
        // password sheet, and so a login that no open window already covers.
        if (OpenTransferAddress(Address("/sub/")) != 0) return nullptr;
        TransferWindowController* window = TransferWindowHarness::WaitForWindow(1);
        if (window == nullptr) return nullptr;
        QDialog* sheet = TransferWindowHarness::WaitForSheet(window, "passwordSheet");
        if (sheet == nullptr) return nullptr;
        TransferWindowHarness::AnswerPassword(sheet, server.account().password);
        // A valid file list shows that the login worked and the folder was read. The wait for idle
        // then keeps a following drag or drop from meeting a busy window.
        if (!TransferWindowHarness::WaitFor([&] { return window->Record()->file_list_valid; })) return nullptr;
        TransferWindowHarness::WaitForIdle(window->Record());
        return window;
    }
    // The completion writes through a reference, so the optional must outlive the promise. It
    // stays empty until the promise is settled. The result inside is false for success and true
    // for an error, hence EXPECT_FALSE(*first) for a file that arrived.
    PromiseCompletion Record(std::optional<PromiseResult>& into)
    {
        return [&into](PromiseResult result) { into = result; };
    }
    std::string Log() const { return test_support::ReadFile(server.folder() / "vsftpd.log"); }

    test_peers::VsftpdServer server{{.anonymous = false, .localUser = true}};
    TransferWindowHarness harness;
    ShortcutListWindowController shortcuts;
    std::unique_ptr<QMimeData> dragged;
    ShortcutPromiseDragSource* source = nullptr;
    fs::path promised;
};

TEST_F(ShortcutDragTest, TwoRowsAreFetchedByOneDownloadAndLandAtTheirPromisedPaths)
{
    const ShortcutPtr a = MakeShortcut("a", "/sub/a.txt"), b = MakeShortcut("b", "/sub/b.txt");
    TransferWindowController* window = OpenLoggedInWindow();
    ASSERT_NE(window, nullptr);
    DragRows({a, b});
    std::optional<PromiseResult> first, second;
    // Only a is asked for, though both rows were dragged. The download this starts is to bring b
    // as well, which the second promise below shows.
    FulfillDownloadPromise(*source, a, promised / "a.txt", Record(first));
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return first.has_value(); }))
        << TransferWindowHarness::Describe(window);
    EXPECT_FALSE(*first);
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    EXPECT_EQ(TransferWindowHarness::WaitForWindow(1), window) << "the download went to the window on the server";
    // b arrived before its promise was asked for: kept at once.
    FulfillDownloadPromise(*source, b, promised / "b.txt", Record(second));
    // Checked without waiting: the completion must have run inside the call, as the file was
    // already there.
    ASSERT_TRUE(second);
    EXPECT_FALSE(*second);
    EXPECT_EQ(test_support::ReadFile(promised / "a.txt"), "alpha\n");
    EXPECT_EQ(test_support::ReadFile(promised / "b.txt"), "beta\n");
    const std::string log = Log();
    // The one login is that of OpenLoggedInWindow; a download with a connection of its own would
    // add a second.
    EXPECT_EQ(e2e::CountOccurrences(log, "OK LOGIN"), 1) << log;
    // The server may be asked for the file by full path or by its name within /sub, so both forms
    // are counted. The sum of 1 shows that a was fetched once, whichever was used.
    EXPECT_EQ(e2e::CountOccurrences(log, "\"RETR /sub/a.txt\"") + e2e::CountOccurrences(log, "\"RETR a.txt\""), 1) << log;
}

TEST_F(ShortcutDragTest, AMissingFileFailsOnlyItsOwnPromise)
{
    const ShortcutPtr a = MakeShortcut("a", "/sub/a.txt"), gone = MakeShortcut("gone", "/sub/gone.txt");
    ASSERT_NE(OpenLoggedInWindow(), nullptr);
    DragRows({a, gone});
    std::optional<PromiseResult> first, second;
    FulfillDownloadPromise(*source, a, promised / "a.txt", Record(first));
    // Asked for before the first has settled, so both promises wait on the same download when the
    // missing file fails.
    FulfillDownloadPromise(*source, gone, promised / "gone.txt", Record(second));
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return first.has_value() && second.has_value(); }));
    EXPECT_FALSE(*first);
    // True means an error was handed over. The promise must be settled with it rather than left
    // open, or the wait above would time out.
    EXPECT_TRUE(*second);
    EXPECT_EQ(test_support::ReadFile(promised / "a.txt"), "alpha\n");
    EXPECT_FALSE(fs::exists(promised / "gone.txt"));
}

TEST_F(ShortcutDragTest, OverwriteFilesPutsARenamedItemInPlaceOfTheOldOne)
{
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite);
        // Closes the window of the pass before, so that OpenLoggedInWindow meets a password sheet
        // again in the second pass.
        e2e::CloseAllTransferWindows();
        OverwriteFiles.Set(overwrite);
        // Each pass has its own folder, so the files left by the "off" pass can't satisfy the
        // checks of the "on" pass.
        const fs::path folder = promised / (overwrite ? "on" : "off");
        fs::create_directories(folder);
        // The old content differs from the server's "alpha", so the checks below can tell which
        // file ended up under which name.
        std::ofstream(folder / "a.txt") << "old\n";
        const ShortcutPtr a = MakeShortcut("a", "/sub/a.txt");
        ASSERT_NE(OpenLoggedInWindow(), nullptr);
        DragRows({a});
        std::optional<PromiseResult> result;
        // The receiver avoided the name in use.
        FulfillDownloadPromise(*source, a, folder / "a 2.txt", Record(result));
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return result.has_value(); }));
        EXPECT_FALSE(*result);
        // With the preference on, the item promised as "a 2.txt" ends as "a.txt" and the old file
        // is in the Trash. With it off, both files stay side by side.
        if (overwrite) {
            EXPECT_EQ(test_support::ReadFile(folder / "a.txt"), "alpha\n");
            EXPECT_FALSE(fs::exists(folder / "a 2.txt"));
            // Listing the Trash needs a session bus, which dbus-run-session starts for this one
            // command. The listing gives original paths, so the full path of the replaced file is
            // looked for.
            const auto trash = test_support::RunCommand("dbus-run-session -- gio trash --list 2>/dev/null");
            ASSERT_EQ(trash.status, 0) << "gio trash --list failed: install the packages gvfs and dbus";
            EXPECT_NE(trash.output.find((folder / "a.txt").string()), std::string::npos) << trash.output;
        } else {
            EXPECT_EQ(test_support::ReadFile(folder / "a.txt"), "old\n");
            EXPECT_EQ(test_support::ReadFile(folder / "a 2.txt"), "alpha\n");
        }
    }
}

TEST_F(ShortcutDragTest, ARowDraggedFromATransferWindowBecomesANewShortcut)
{
    TransferWindowController* window = OpenLoggedInWindow();
    ASSERT_NE(window, nullptr);
    TransferWindowHarness::SelectNames(window, {"a.txt"});
    // The events below only point to this data, so it must outlive both of them.
    const std::unique_ptr<QMimeData> data(DraggedRowsData(*window));
    ASSERT_TRUE(data);
    // A table view receives drag events on its viewport, and the positions in them are relative to
    // it.
    QWidget* viewport = shortcuts.shortcutsTableView()->viewport();
    const QPoint at(20, 20);
    // The window's rows offer what it offers: copy and move.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // sendEvent returns once the event is handled, so acceptance can be read at once. As in a real
    // drag, the enter must be accepted before a drop is sent.
    QApplication::sendEvent(viewport, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The fixture's list starts empty, so the count of 1 is the dropped row alone.
    ASSERT_EQ(shortcuts.count(), 1u);
    const ShortcutPtr added = shortcuts.itemAtIndex(0);
    EXPECT_EQ(added->GetName(), "a.txt");
    EXPECT_FALSE(added->GetID().empty());
    // The window was logged in with a password, but the shortcut made from its row must not carry
    // it. A missing password and an empty one both pass.
    EXPECT_TRUE(added->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetPassword().value_or("").empty());
    // Only the end of the path is compared, so a path the server reports with a longer prefix
    // passes too.
    EXPECT_TRUE(added->GetConstItemAccessSpec()->GetRemoteItemSpec()->GetPath().ends_with("/sub/a.txt"));
}

TEST_F(ShortcutDragTest, LocalFilesDroppedOnAFolderShortcutAreStoredThereInNameOrder)
{
    TransferWindowController* window = OpenLoggedInWindow();
    ASSERT_NE(window, nullptr);
    auto list = boost::make_shared<ShortcutCollection>(std::string());
    list->Append(MakeShortcut("Folder", "/sub/"));
    shortcuts.populateWithShortcuts(list);
    const fs::path local = harness.downloads / "outgoing";
    fs::create_directories(local);
    QList<QUrl> urls;
    // Given out of order on purpose: sent as listed, b would come first, while name order is A, b,
    // c.
    for (const char* name : {"b", "A", "c"}) {
        std::ofstream(local / name) << "file " << name << "\n";
        urls << QUrl::fromLocalFile(QString::fromStdString((local / name).string()));
    }
    QMimeData data;
    data.setUrls(urls);
    const ShortcutListDrag drag = ClassifyShortcutListDrag(data);
    // Row 0 is the folder shortcut, the list's only row. The drop is validated and then accepted
    // with the same drag and target, as a view does while the pointer hovers and when it lets go.
    ASSERT_EQ(ValidateShortcutListDrop(shortcuts.bw(), drag, {0, true}).operation, Qt::CopyAction);
    ASSERT_TRUE(AcceptShortcutListDrop(shortcuts.bw(), drag, {0, true}));
    // c is last in name order, so once it exists the other two have had their turn. A file can
    // exist before its content is complete, hence the wait for idle before the log and the
    // contents are read.
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return fs::exists(server.userRoot() / "sub" / "c"); }))
        << TransferWindowHarness::Describe(window);
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    const std::string log = Log();
    // The log grows as commands arrive, so a smaller offset means an earlier upload.
    const size_t a = log.find("\"STOR A\""), b = log.find("\"STOR b\""), c = log.find("\"STOR c\"");
    ASSERT_NE(a, std::string::npos) << log;
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_EQ(test_support::ReadFile(server.userRoot() / "sub" / "A"), "file A\n");
    EXPECT_EQ(e2e::CountOccurrences(log, "OK LOGIN"), 1);
}

// Under Xvfb: a row dragged by the pointer onto a file manager's folder
// window is saved there by direct save, fetched from the server.
TEST_F(ShortcutDragTest, OnScreenARowDraggedOntoTheFileManagerIsSavedInItsFolder)
{
    // xdotool moves the pointer of an X display, so the drag can't be made on another platform.
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X display";
    TransferWindowController* window = OpenLoggedInWindow();
    ASSERT_NE(window, nullptr);
    const fs::path folder = harness.downloads / "Received";
    fs::create_directories(folder);
    QProcess manager;
    manager.start("thunar", {QString::fromStdString(folder.string())});
    ASSERT_TRUE(manager.waitForStarted());
    // Gives the first window id xdotool prints, or an empty string while the file manager has no
    // visible window. The wait below therefore polls it.
    const auto managerWindow = [&]() -> QString {
        QProcess search;
        search.start("xdotool", {"search", "--onlyvisible", "--class", "Thunar"});
        search.waitForFinished();
        return QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).value(0);
    };
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return !managerWindow().isEmpty(); }));
    const QString target = managerWindow();
    // The list window is put at 0,0 with a width of 560, so a folder window that starts at x 640
    // is not covered by it.
    QProcess::execute("xdotool", {"windowmove", target, "640", "40", "windowsize", target, "600", "500"});
    // The drop lands where the window is once the server has placed it.
    const auto placed = [&] {
        QProcess geometry;
        geometry.start("xdotool", {"getwindowgeometry", target});
        geometry.waitForFinished();
        const QString text = QString::fromUtf8(geometry.readAllStandardOutput());
        return text.contains("Position: 640,40") && text.contains("Geometry: 600x500");
    };
    ASSERT_TRUE(TransferWindowHarness::WaitFor(placed)) << "the file manager's window was not placed";

    auto list = boost::make_shared<ShortcutCollection>(std::string());
    list->Append(MakeShortcut("a", "/sub/a.txt"));
    shortcuts.populateWithShortcuts(list);
    shortcuts.move(0, 0);
    shortcuts.resize(560, 400);
    shortcuts.show();
    // The row's place on the screen is worked out next, so the window must be shown and exposed
    // first.
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return shortcuts.isVisible() && shortcuts.windowHandle()->isExposed(); }));
    QTableView& table = *shortcuts.shortcutsTableView();
    const QPoint from = table.viewport()->mapToGlobal(table.visualRect(table.model()->index(0, 0)).center());
    // This is 940,340, well inside the folder window, which covers x 640 to 1240 and y 40 to 540.
    const QPoint to(640 + 300, 40 + 300);
    const auto xy = [](int x, int y) { return QStringList{QString::number(x), QString::number(y)}; };
    // The pointer as a person moves it: press on the row and move off it;
    // once the drag has begun (its QDrag lives on the table while it runs),
    // carry it over the folder's window in steps and release there. Waiting
    // for the drag keeps a loaded machine from releasing the button first.
    QProcess press;
    // A process apart from press, which ends with the button still down; this one moves on from
    // there and releases it.
    QProcess carry;
    QTimer dragWatch;
    dragWatch.setInterval(20);
    // The timer keeps firing while the drag runs, because a drag has an event loop of its own. The
    // handler uses local variables by reference, which is sound because the timer is a local too
    // and its connection ends with it.
    QObject::connect(&dragWatch, &QTimer::timeout, [&] {
        // Does nothing while the carry is under way or while the table has no QDrag, that is,
        // until the press has turned into a drag.
        if (carry.state() != QProcess::NotRunning || table.findChildren<QDrag*>().isEmpty()) return;
        dragWatch.stop();
        // Moves through 900, 920 and 940 at y 340 with pauses of 0.3 s, so the target sees the
        // drag enter and move. The last second gives it time to answer before the button is
        // released.
        carry.start("xdotool", QStringList{"mousemove"} + xy(to.x() - 40, to.y()) + QStringList{"sleep", "0.3", "mousemove"} +
                                   xy(to.x() - 20, to.y()) + QStringList{"sleep", "0.3", "mousemove"} + xy(to.x(), to.y()) +
                                   QStringList{"sleep", "1", "mouseup", "1"});
    });
    dragWatch.start();
    // The two moves, 10,2 and then 20,5 away from the press, go beyond Qt's usual start distance
    // of 10 pixels, so the press becomes a drag. There is no mouseup here.
    press.start("xdotool", QStringList{"mousemove"} + xy(from.x(), from.y()) + QStringList{"mousedown", "1", "mousemove"} +
                               xy(from.x() + 10, from.y() + 2) + QStringList{"sleep", "0.1", "mousemove"} +
                               xy(from.x() + 20, from.y() + 5));
    const fs::path saved = folder / "a.txt";
    // The carry also counts as not running before it has started, so the file itself must be there
    // too. Its content is compared because the file may appear before it is filled. Waiting here
    // also runs the event loop that the timer, the drag and the download need.
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
        return carry.state() == QProcess::NotRunning && fs::exists(saved) &&
               test_support::ReadFile(saved) == "alpha\n";
    })) << "nothing saved in " << folder;
    QGuiApplication::primaryScreen()
        ->grabWindow(0)
        .save(QString::fromStdString((test_support::ScreenshotFolder() / "shortcut-drag-to-file-manager.png").string()));
    // The file manager would stay open by itself. Waiting for its end keeps the QProcess from
    // being destroyed while its program still runs.
    manager.kill();
    manager.waitForFinished();
}

}  // namespace
