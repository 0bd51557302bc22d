// Drops, copies, pastes, moves, copies between servers, drags out and
// previews in real transfer windows on vsftpd (and proftpd as the other
// server), driven as a person drives them: drop events on the table and on
// the parent folder button, the window's Copy, Paste and Quick Look. Under
// Xvfb the clipboard is the X clipboard, written and read with xclip.
#include "app/address_arguments.h"
#include "engine/browse/name_commands.h"
#include "engine/commands/commands.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "model/transfer_window_access.h"
#include "prefs/preferences_table.h"
#include "peers/proftpd_server.h"
#include "peers/scripted_ftp_server.h"
#include "peers/vsftpd_server.h"
#include "support/engine/window_login.h"
#include "system/temporary_items.h"
#include "transfer_window_harness.h"
#include "ui/quick_look_controller.h"
#include "ui/transfer/action_engine.h"
#include "ui/transfer/dragged_files.h"
#include "ui/transfer/dragged_items.h"
#include "ui/transfer/file_list_drop.h"
#include "ui/transfer/file_list_model.h"
#include "ui/transfer/file_table_view.h"
#include "ui/transfer/quick_look_glue.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/transfer/window_actions.h"
#include "ui/transfer/window_drag_and_drop.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <fstream>

namespace fs = std::filesystem;
using e2e::TransferWindowHarness;

namespace {

// What xclip writes; events are handled meanwhile, since this process owns
// the clipboard that xclip asks for.
std::string XclipOutput(const QStringList& arguments)
{
    QProcess xclip;
    xclip.start("xclip", arguments);
    // An empty result means either that xclip did not start or that it wrote nothing. The callers
    // look for text in the result or count its records, so both cases show up there as a failed
    // check.
    if (!xclip.waitForStarted(10000)) return {};
    // QProcess::waitForFinished would not do here: it does not run the application's event loop,
    // so xclip would wait for clipboard data that this process could not hand over, and neither
    // would get any further before the timeout.
    TransferWindowHarness::WaitFor([&] { return xclip.state() == QProcess::NotRunning; });
    return xclip.readAllStandardOutput().toStdString();
}

// xclip can reach the clipboard only when Qt itself runs on X11. On other platforms, such as
// offscreen, the tests go through QClipboard directly.
bool OnX11() { return QGuiApplication::platformName() == "xcb"; }

// Returns nullptr at the first step that fails, so callers must assert the result before using it.
// The count is the number of transfer windows expected once this one is open: 1 for the first
// window, 2 when another is still open.
TransferWindowController* OpenAndLogIn(const std::string& address, const std::string& password, size_t count)
{
    if (OpenTransferAddress(address) != 0) return nullptr;
    TransferWindowController* window = TransferWindowHarness::WaitForWindow(count);
    if (window == nullptr) return nullptr;
    QDialog* sheet = TransferWindowHarness::WaitForSheet(window, "passwordSheet");
    if (sheet == nullptr) return nullptr;
    TransferWindowHarness::AnswerPassword(sheet, password);
    if (!TransferWindowHarness::WaitFor([&] { return window->Record()->file_list_valid; })) return nullptr;
    // A valid list does not yet mean that the window has finished its commands. Without this wait
    // a test's first action could meet a busy window.
    TransferWindowHarness::WaitForIdle(window->Record());
    return window;
}

// Keeps the order of the given paths, which matters to the test that drops files out of order and
// expects them to be stored in name order.
QList<QUrl> FileURLs(const std::vector<fs::path>& files)
{
    QList<QUrl> urls;
    for (const fs::path& file : files) urls << QUrl::fromLocalFile(QString::fromStdString(file.string()));
    return urls;
}

// A drop as the table receives it from the window system: entered, moved
// over the point, dropped.
bool DropAt(QWidget* target, QPoint at, const QMimeData* data, Qt::DropActions actions)
{
    // The events only point to the data and do not own it, so the caller keeps the QMimeData alive
    // until this returns. The point is in the target's own coordinates; for the table the target
    // is therefore the viewport, not the view.
    QDragEnterEvent enter(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A widget that refuses the enter gets no move and no drop from the window system, so the
    // sequence ends here as it would in a real drag.
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // Both parts count: a handler can accept the event and still set the action to IgnoreAction,
    // which tells the drag's source that nothing was taken.
    return drop.isAccepted() && drop.dropAction() != Qt::IgnoreAction;
}

// GoogleTest builds a new fixture for each test, so each test starts with its own server, an empty
// log and the same small folder "sub". Tests may therefore check total counts of commands in the
// log, as long as they allow for what they have sent themselves.
class DropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = server.userRoot() / "sub";
        fs::create_directories(root / "inner");
        // Each stream is a temporary that is closed at the end of its statement, so the contents
        // are on disk before the server starts and before a window lists the folder.
        std::ofstream(root / "a.txt") << "alpha\n";
        std::ofstream(root / "b.txt") << "beta\n";
        // A real image is needed because the preview test expects the panel to show its image
        // view. The band covers rows 80 to 119 of 200, so it lies in the middle with 80 rows above
        // and 80 below.
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(QColor(40, 110, 190));
        for (int x = 0; x < 320; ++x)
            for (int y = 80; y < 120; ++y) picture.setPixelColor(x, y, QColor(250, 200, 40));
        ASSERT_TRUE(picture.save(QString::fromStdString((root / "picture.png").string())));
        ASSERT_TRUE(server.start());
    }
    // The windows are closed here, while the server and the harness still exist; the members are
    // destroyed only after TearDown.
    void TearDown() override { e2e::CloseAllTransferWindows(); }
    // The password is left out on purpose, as OpenAndLogIn waits for the password sheet and fills
    // it in. The account name is escaped because characters such as "@" or ":" in it would change
    // how the address is split.
    std::string Address(const std::string& path) const
    {
        return "ftp://" + test_support::EscapedForAddress(server.account().name) + "@127.0.0.1:" +
               std::to_string(server.port()) + path;
    }
    TransferWindowController* LogIn(const std::string& path = "/sub/", size_t count = 1)
    {
        return OpenAndLogIn(Address(path), server.account().password, count);
    }
    // Reads the whole log anew at each call, so counts taken from it are totals since the server
    // started, not since the last look.
    std::string Log() const { return e2e::ReadFile(server.folder() / "vsftpd.log"); }
    // Two steps of numbering: FindByName gives a position one higher than the list's coded index,
    // and the model then turns the coded index into the row shown in the table.
    static int RowOf(TransferWindowController* window, const std::string& name)
    {
        const int coded = window->Record()->file_list->FindByName(name, true) - 1;
        return window->Model().RowForCodedIndex(coded);
    }
    // visualRect answers in viewport coordinates, so events at this point must be sent to the
    // table's viewport. The row has to be within the visible part for a click or drop there to
    // reach it.
    static QPoint CenterOfRow(TransferWindowController* window, const std::string& name)
    {
        QTableView& table = window->Table();
        return table.visualRect(window->Model().index(RowOf(window, name), 0)).center();
    }
    // Each file holds its own name, for example "file A" and a newline for A, so a test can tell
    // from the contents that the right file arrived under the right name.
    fs::path LocalFiles(const std::vector<std::string>& names)
    {
        const fs::path folder = harness.downloads / "outgoing";
        fs::create_directories(folder);
        for (const std::string& name : names) std::ofstream(folder / name) << "file " << name << "\n";
        return folder;
    }

    // Declared before the harness and so destroyed after it. Anonymous login is off, so the tests
    // log in with the account's name and password.
    test_peers::VsftpdServer server{{.anonymous = false, .localUser = true}};
    TransferWindowHarness harness;
    fs::path root;
};

TEST_F(DropTest, FilesDroppedOnAFolderRowAreStoredThereInNameOrder)
{
    TransferWindowController* window = LogIn();
    ASSERT_NE(window, nullptr);
    // Given as b, A, c and expected as A, b, c: had the drop's own order been kept, b would be
    // stored first and the check on the log would fail.
    const fs::path local = LocalFiles({"b", "A", "c"});
    QMimeData data;
    data.setUrls(FileURLs({local / "b", local / "A", local / "c"}));
    // Over the folder row the row is outlined as the drop's target.
    QWidget* viewport = window->Table().viewport();
    const QPoint inner = CenterOfRow(window, "inner");
    // The events are sent one at a time rather than through DropAt, because the outlined row has
    // to be read between the enter and the drop.
    QDragEnterEvent enter(inner, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    ASSERT_TRUE(enter.isAccepted());
    auto* table = qobject_cast<FileTableView*>(&window->Table());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->DropTargetRow(), RowOf(window, "inner"));
    TransferWindowHarness::SaveScreenshot(window, "transfer_window_drop_on_folder_row");
    QDropEvent drop(inner, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    ASSERT_TRUE(drop.isAccepted());
    // -1 means that no row is outlined. The drop has to clear the mark itself, as no leave event
    // follows it.
    EXPECT_EQ(table->DropTargetRow(), -1);
    // c is the last of the three in name order, so once it exists the other two have had their
    // turn. The wait for idle below then covers the end of its transfer.
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return fs::exists(root / "inner" / "c"); }))
        << TransferWindowHarness::Describe(window);
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    const std::string log = Log();
    const size_t a = log.find("\"STOR A\""), b = log.find("\"STOR b\""), c = log.find("\"STOR c\"");
    // std::string::npos is the largest size_t, so a missing "STOR b" still passes a < b but fails
    // b < c. A is checked here, and c is known to be stored from the wait above.
    ASSERT_NE(a, std::string::npos) << log;
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_EQ(e2e::ReadFile(root / "inner" / "A"), "file A\n");
    // The window is back in its own folder.
    EXPECT_TRUE(std::string(window->Record()->work_dir).ends_with("/sub")) << window->Record()->work_dir;
}

TEST_F(DropTest, DropsOnEmptySpaceGoToTheFolderAndOnTheParentButtonAtTheTopDoNothing)
{
    TransferWindowController* window = LogIn();
    ASSERT_NE(window, nullptr);
    const fs::path local = LocalFiles({"d", "e"});
    QMimeData data;
    data.setUrls(FileURLs({local / "d"}));
    QWidget* viewport = window->Table().viewport();
    // The folder lists only four entries, so a point five pixels above the viewport's bottom edge
    // lies below the last row. The file then goes into the folder shown.
    ASSERT_TRUE(DropAt(viewport, QPoint(20, viewport->height() - 5), &data, Qt::CopyAction));
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return fs::exists(root / "d"); }));
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));

    // The parent folder button: one item highlights it, two do not.
    auto* parent = window->findChild<QToolButton*>("parentFolderButton");
    ASSERT_NE(parent, nullptr);
    QMimeData two;
    two.setUrls(FileURLs({local / "d", local / "e"}));
    QDragEnterEvent enterTwo(QPoint(5, 5), Qt::CopyAction, &two, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(parent, &enterTwo);
    EXPECT_FALSE(enterTwo.isAccepted());
    EXPECT_FALSE(parent->isDown());
    QMimeData one;
    one.setUrls(FileURLs({local / "e"}));
    QDragEnterEvent enterOne(QPoint(5, 5), Qt::CopyAction, &one, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(parent, &enterOne);
    EXPECT_TRUE(enterOne.isAccepted());
    EXPECT_TRUE(parent->isDown());
    // The button has to come up again when the drag moves off without a drop, or it would stay
    // pressed with nothing over it.
    QDragLeaveEvent leave;
    QApplication::sendEvent(parent, &leave);
    EXPECT_FALSE(parent->isDown());
    // Dropped on it: into the folder above.
    EXPECT_TRUE(DropAt(parent, QPoint(5, 5), &one, Qt::CopyAction));
    // DropAt sends no leave event, so the button's release here comes from the handling of the
    // drop itself.
    EXPECT_FALSE(parent->isDown());
    // The window shows "sub", so the folder above it is the account's own folder, userRoot. On
    // failure only the last 1500 characters of the log are printed.
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return fs::exists(server.userRoot() / "e"); }))
        << Log().substr(Log().size() > 1500 ? Log().size() - 1500 : 0);
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));

    // At the server's top there is no folder above: nothing is sent.
    e2e::CloseAllTransferWindows();
    // %2F is an escaped slash: the path starts at the server's root and not at the login folder,
    // where "/sub/" begins. The count of 1 is right again because the earlier window has just been
    // closed.
    TransferWindowController* top = LogIn("/%2F");
    ASSERT_NE(top, nullptr);
    ASSERT_STREQ(top->Record()->work_dir, "/");
    // The log already holds the uploads of d and e from above, so the check compares with this
    // count instead of with zero.
    const int stores = e2e::CountOccurrences(Log(), "\"STOR");
    auto* topParent = top->findChild<QToolButton*>("parentFolderButton");
    EXPECT_FALSE(DropAt(topParent, QPoint(5, 5), &one, Qt::CopyAction));
    EXPECT_TRUE(TransferWindowHarness::WaitForIdle(top->Record()));
    EXPECT_EQ(e2e::CountOccurrences(Log(), "\"STOR"), stores);
}

TEST_F(DropTest, PastedFilesAreUploadedIntoTheFolder)
{
    TransferWindowController* window = LogIn();
    ASSERT_NE(window, nullptr);
    const fs::path local = LocalFiles({"pasted1", "pasted2"});
    // On X11 the list comes from another process, as when files are copied in a file manager. The
    // text/uri-list format separates its lines with a carriage return and a newline.
    if (OnX11()) {
        const std::string list = "file://" + (local / "pasted1").string() + "\r\nfile://" + (local / "pasted2").string();
        FILE* xclip = ::popen("xclip -selection clipboard -t text/uri-list -i", "w");
        ASSERT_NE(xclip, nullptr);
        std::fwrite(list.data(), 1, list.size(), xclip);
        // xclip goes on serving the clipboard from the background after it has read its input, so
        // pclose returns while the list is still on offer.
        ASSERT_EQ(::pclose(xclip), 0);
        // The change of clipboard owner reaches Qt as an event. Pasting before it is handled would
        // use the clipboard's earlier contents.
        ASSERT_TRUE(TransferWindowHarness::WaitFor(
            [] { return QGuiApplication::clipboard()->mimeData()->hasUrls(); }));
    } else {
        // The clipboard takes ownership of this object, so it is made with new and not deleted
        // here.
        auto* data = new QMimeData;
        data->setUrls(FileURLs({local / "pasted1", local / "pasted2"}));
        QGuiApplication::clipboard()->setMimeData(data);
    }
    PerformWindowAction(*window, "paste", nullptr);
    // Compares contents and not just existence, because a file appears in the server's folder
    // before all of its bytes have arrived.
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
        return e2e::ReadFile(root / "pasted1") == "file pasted1\n" && e2e::ReadFile(root / "pasted2") == "file pasted2\n";
    })) << TransferWindowHarness::Describe(window);
}

TEST_F(DropTest, CopyOffersRecordsAndTextWithoutThePassword)
{
    TransferWindowController* window = LogIn();
    ASSERT_NE(window, nullptr);
    // Two files and a folder, so that both kinds of record are covered. Each item must give one
    // record and one address in the text, hence the three expected below.
    TransferWindowHarness::SelectNames(window, {"a.txt", "b.txt", "inner"});
    PerformWindowAction(*window, "copy", nullptr);
    QByteArray records;
    if (OnX11()) {
        // TARGETS is the X selection's own list of the types on offer, so this checks what other
        // programs can see.
        const std::string targets = XclipOutput({"-selection", "clipboard", "-o", "-t", "TARGETS"});
        for (const char* type : {"com.ludralabs.ludra.pasteboard.RemoteItem", "com.ludralabs.ludra.pasteboard.Shortcut"})
            EXPECT_NE(targets.find(type), std::string::npos) << targets;
        // Plain text can be offered under either name, and one of them is enough.
        EXPECT_TRUE(targets.find("UTF8_STRING") != std::string::npos || targets.find("text/plain") != std::string::npos)
            << targets;
        const std::string bytes =
            XclipOutput({"-selection", "clipboard", "-o", "-t", "com.ludralabs.ludra.pasteboard.Shortcut"});
        // The length is passed along because the records are binary and contain zero bytes. Built
        // from the pointer alone, the array would end at the first of them.
        records = QByteArray(bytes.data(), qsizetype(bytes.size()));
        EXPECT_EQ(XclipOutput({"-selection", "clipboard", "-o", "-t", "com.ludralabs.ludra.pasteboard.RemoteItem"}), bytes)
            << "both private types carry the same records";
        const std::string text = XclipOutput({"-selection", "clipboard", "-o"});
        EXPECT_EQ(e2e::CountOccurrences(text, "ftp://"), 3) << text;
        EXPECT_EQ(text.find(server.account().password), std::string::npos);
    } else {
        records = QGuiApplication::clipboard()->mimeData()->data(kShortcutMimeType);
    }
    QMimeData read;
    // The bytes are put into a fresh QMimeData so that both branches above are read back through
    // the same ShortcutRecordsOf.
    read.setData(kShortcutMimeType, records);
    const std::vector<LudraShortcutPasteboardReading> items = ShortcutRecordsOf(read);
    ASSERT_EQ(items.size(), 3u);
    for (const LudraShortcutPasteboardReading& item : items) {
        ASSERT_TRUE(item.remoteItem());
        EXPECT_FALSE(item.remoteItem()->GetPassword());
        // In the machine's byte order, exactly 31 bytes plus the name and the address.
        const char* bytes = item.data().constData();
        // The name starts at byte 28 and ends with a zero byte, and the address follows it, also
        // ended by a zero. For "inner" with its 5 letters the address starts at 29 + 5 = 34. The
        // two zeros bring the fixed part to 30 bytes, and one more byte makes the 31 checked
        // below.
        const std::string name(bytes + 28);
        const std::string address(bytes + 29 + name.size());
        EXPECT_EQ(size_t(item.data().size()), 31 + name.size() + address.size()) << name;
        int16_t code = 0;
        // Copied out with memcpy because the record is a plain run of bytes: its start need not be
        // aligned for an int16_t, so reading through a cast pointer would not be defined.
        std::memcpy(&code, bytes + 24, sizeof code);
        // A folder is 1; a listed file 3, or -1 when its copy leaves its kind open.
        if (name == "inner") {
            EXPECT_EQ(code, 1);
        } else {
            EXPECT_TRUE(code == 3 || code == -1) << name << " " << code;
        }
    }
    // GetPassword only covers the field as it is parsed. This searches the raw bytes, so a
    // password inside the address or anywhere else in a record would be found too.
    EXPECT_EQ(records.indexOf(QByteArray::fromStdString(server.account().password)), -1);

    // Nothing selected: the folder shown, as one item.
    window->Table().clearSelection();
    PerformWindowAction(*window, "copy", nullptr);
    // The clipboard still holds the earlier copy until the new one is in place. That one has three
    // records, so a count of one can only be the new copy.
    ASSERT_TRUE(TransferWindowHarness::WaitFor([] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data != nullptr && ShortcutRecordsOf(*data).size() == 1;
    }));
    EXPECT_TRUE(std::string(ShortcutRecordsOf(*QGuiApplication::clipboard()->mimeData())[0].codedFFname().name)
                    .ends_with("/sub/"));
}

TEST_F(DropTest, RowsDraggedWithinTheWindowMoveByRenaming)
{
    TransferWindowController* window = LogIn();
    ASSERT_NE(window, nullptr);
    TransferWindowHarness::SelectNames(window, {"a.txt"});
    // The caller owns the data that DraggedRowsData returns, here through the unique_ptr, and must
    // keep it until the drop has been handled.
    std::unique_ptr<QMimeData> dragged(DraggedRowsData(*window));
    ASSERT_NE(dragged, nullptr);
    // Both actions are offered, as in a real drag of rows. Within one window this leads to a move,
    // while between two servers only a copy remains.
    const Qt::DropActions both = Qt::CopyAction | Qt::MoveAction;
    ASSERT_TRUE(DropOnFileList(*window, dragged.get(), both, window->Record(), RowOf(window, "inner")));
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return fs::exists(root / "inner" / "a.txt"); }))
        << TransferWindowHarness::Describe(window);
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    // A move is one RNFR and RNTO pair on the server. The new name is given relative to the folder
    // shown, so the file goes from a.txt to inner/a.txt without its contents being transferred.
    EXPECT_EQ(e2e::CountOccurrences(Log(), "\"RNFR a.txt\""), 1) << Log();
    EXPECT_EQ(e2e::CountOccurrences(Log(), "\"RNTO inner/a.txt\""), 1);
    EXPECT_FALSE(TransferWindowHarness::RowNames(window).contains("a.txt"));

    // A folder dropped on itself sends nothing.
    TransferWindowHarness::SelectNames(window, {"inner"});
    std::unique_ptr<QMimeData> folder(DraggedRowsData(*window));
    // The drop counts as taken although it leads to no command, so the result alone does not tell
    // the cases apart. The count of RNFR does: it stays at the 1 from moving a.txt.
    EXPECT_TRUE(DropOnFileList(*window, folder.get(), both, window->Record(), RowOf(window, "inner")));
    EXPECT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    EXPECT_EQ(e2e::CountOccurrences(Log(), "RNFR"), 1);

    // The Path button drags the folder shown, as one record.
    std::unique_ptr<QMimeData> shown(DraggedFolderData(*window));
    ASSERT_NE(shown, nullptr);
    const std::vector<LudraShortcutPasteboardReading> folderRecords = ShortcutRecordsOf(*shown);
    ASSERT_EQ(folderRecords.size(), 1u);
    EXPECT_TRUE(std::string(folderRecords[0].codedFFname().name).ends_with("/sub/"));

    // b.txt on the parent folder button goes up one folder.
    TransferWindowHarness::SelectNames(window, {"b.txt"});
    std::unique_ptr<QMimeData> up(DraggedRowsData(*window));
    ASSERT_TRUE(DropOnParentFolderButton(*window, up.get(), both, window->Record()));
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return fs::exists(server.userRoot() / "b.txt"); }));
    EXPECT_EQ(e2e::CountOccurrences(Log(), "\"RNTO ../b.txt\""), 1);
}

TEST_F(DropTest, RecordsFromAnotherServerAreCopiedBetweenTheServers)
{
    // Lives on the stack of this test and starts after its files are written, so the source
    // window's first listing already has both of them.
    test_peers::ProftpdServer other{{.anonymous = false, .localUser = true}};
    const fs::path otherRoot = other.userRoot() / "from";
    fs::create_directories(otherRoot);
    // The two sizes differ, and the wait below looks for exactly these numbers: 70000 bytes for
    // one.bin and 9000 for two.bin.
    e2e::WriteRandomFile(otherRoot / "one.bin", 70000, 5);
    e2e::WriteRandomFile(otherRoot / "two.bin", 9000, 6);
    ASSERT_TRUE(other.start());
    TransferWindowController* destination = LogIn();
    ASSERT_NE(destination, nullptr);
    TransferWindowController* source =
        OpenAndLogIn("ftp://" + test_support::EscapedForAddress(other.account().name) + "@127.0.0.1:" +
                         std::to_string(other.port()) + "/from/",
                     other.account().password, 2);
    ASSERT_NE(source, nullptr);
    // Rows can only be selected once they are shown, so the test waits for both names first.
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return TransferWindowHarness::RowNames(source).size() == 2; }));
    TransferWindowHarness::SelectNames(source, {"one.bin", "two.bin"});
    std::unique_ptr<QMimeData> dragged(DraggedRowsData(*source));
    ASSERT_NE(dragged, nullptr);
    // Copy and move are both offered, but only copy comes back: a rename cannot reach from one
    // server to another.
    ASSERT_EQ(ValidateFileListDrop(destination->Record(), {dragged.get(), Qt::CopyAction | Qt::MoveAction, nullptr}),
              Qt::CopyAction);
    ASSERT_TRUE(DropAt(destination->Table().viewport(), CenterOfRow(destination, "inner"), dragged.get(),
                       Qt::CopyAction | Qt::MoveAction));
    // Waits for the full sizes, since both files exist on the receiving side while they are still
    // growing.
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
        return e2e::ReadFile(root / "inner" / "two.bin").size() == 9000 &&
               e2e::ReadFile(root / "inner" / "one.bin").size() == 70000;
    })) << TransferWindowHarness::Describe(destination) << TransferWindowHarness::Describe(source);
    // Comparing digests keeps a failure readable; comparing the contents would print up to 70000
    // random bytes.
    EXPECT_EQ(e2e::Sha256(e2e::ReadFile(root / "inner" / "one.bin")), e2e::Sha256(e2e::ReadFile(otherRoot / "one.bin")));
    EXPECT_EQ(e2e::Sha256(e2e::ReadFile(root / "inner" / "two.bin")), e2e::Sha256(e2e::ReadFile(otherRoot / "two.bin")));
    // Both windows take part in the copy, so both must be done before the next part. Otherwise the
    // refused drop could meet the end of this transfer.
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(destination->Record()));
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(source->Record()));

    // With the send refused the receiving window does not wait for a partner.
    class RefusingSend final : public TransferActionEngine {
    public:
        // Only cmd_TransferGet fails, with -50; other name commands go on to the base class, so
        // the receiving side still runs as usual.
        int32_t RunNameCommand(const NameCommand& command) override
        {
            return command.command == cmd_TransferGet ? -50 : TransferActionEngine::RunNameCommand(command);
        }
    } refusing;
    InstallActionEngine(&refusing);
    const bool taken = DropOnFileList(*destination, dragged.get(), Qt::CopyAction, nullptr, -1);
    // Taken out straight after the drop, because the installed engine is a local object and must
    // not be reached once this test has ended.
    InstallActionEngine(nullptr);
    EXPECT_FALSE(taken);
    // The refusal is reported on the window.
    QDialog* error = nullptr;
    // The lambda assigns the dialog it finds, so the pointer can be used after the wait.
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return (error = destination->findChild<QDialog*>("alert")) != nullptr; }))
        << TransferWindowHarness::Describe(destination);
    error->done(0);
    EXPECT_TRUE(TransferWindowHarness::WaitForIdle(destination->Record())) << TransferWindowHarness::Describe(destination);
    // A partner left behind would tie this window to a transfer that never started.
    EXPECT_EQ(destination->Record()->partner, nullptr);
}

TEST_F(DropTest, DraggedOutFilesDownloadOnceTheWindowIsIdle)
{
    TransferWindowController* window = LogIn();
    ASSERT_NE(window, nullptr);
    TransferWindow* tw = window->Record();
    std::vector<ShortcutPtr> items;
    for (const char* name : {"a.txt", "b.txt", "picture.png"})
        items.push_back(boost::make_shared<Shortcut>(
            Deprecated::ItemAccessSpecForTransferWindowItem(tw, name, false, true), std::string("drag-") + name));
    std::vector<QString> announced;
    // The shared sender outlives this test, while the lambda refers to local variables. As the
    // connection's context object, the receiver ends the connection when it is destroyed, and
    // being declared after the list it goes before the list does.
    QObject receiver;
    QObject::connect(&TopLevelDownloads::Shared(), &TopLevelDownloads::finished, &receiver,
                     [&](TransferWindowController* from, const QString& source, const QString& file, int error) {
                         EXPECT_EQ(from, window);
                         EXPECT_EQ(error, 0);
                         EXPECT_FALSE(source.contains(QString::fromStdString(server.account().password)));
                         announced.push_back(file);
                     });
    // Busy with a listing when the drag is dropped.
    PerformWindowAction(*window, "refresh", nullptr);
    // If the window were idle already, the test would pass without showing that the download
    // waits, so this has to hold before the drag is handed over.
    ASSERT_NE(tw->ludra_state, WindowState::IDLE);
    TransferWindow* ran = nullptr;
    bool finished = false;
    const fs::path desktop = harness.downloads / "Desktop";
    fs::create_directories(desktop);
    // A result of 0 only says that the request was taken. The outcome comes later through the
    // callbacks, while the wait below handles events: the first gets the window that ran, the
    // second marks the end, and the last turns an error into a test failure.
    ASSERT_EQ(get_dragged_files(tw, items, desktop, [&](TransferWindow* w) { ran = w; }, [&] { finished = true; },
                                [](int32_t error) { ADD_FAILURE() << "failed " << error; }),
              0);
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return finished; })) << TransferWindowHarness::Describe(window);
    EXPECT_EQ(ran, tw);
    ASSERT_EQ(announced.size(), 3u);
    // The announced files are expected in the temporary items folder, not in the Desktop folder
    // that was passed to get_dragged_files.
    const fs::path temporary =
        Utilities::FindTemporaryItemsFolder(Utilities::kChewableItemsFolderType, false).GetPath();
    for (const QString& file : announced) EXPECT_EQ(fs::path(file.toStdString()).parent_path(), temporary);
    EXPECT_EQ(e2e::ReadFile(temporary / "b.txt"), "beta\n");
    for (const QString& file : announced) fs::remove(file.toStdString());
}

TEST_F(DropTest, APreviewIsFetchedOnceWhileItsFileIsUnchanged)
{
    TransferWindowController* window = LogIn();
    ASSERT_NE(window, nullptr);
    // As a user previews a file: with the panel closed (an open panel would
    // follow the new selection by itself), select the row, press Quick Look,
    // and wait for the panel to show that file's copy.
    const auto preview = [&](const char* name) {
        // The quicklook action works as a switch: with the panel open it closes it, so it is
        // performed here only if the panel shows. The second call below then opens it for the new
        // selection.
        if (IsQuickLookShowing()) PerformWindowAction(*window, "quicklook", nullptr);
        TransferWindowHarness::SelectNames(window, {name});
        PerformWindowAction(*window, "quicklook", nullptr);
        // An open panel is not enough, as it could still show an earlier file. The copy's file
        // name must match too, and the window must be idle so that a RETR has reached the log
        // before it is counted.
        return TransferWindowHarness::WaitFor([&] {
                   QuickLookController& panel = QuickLookController::sharedController();
                   return IsQuickLookShowing() && panel.numberOfPreviewItems() == 1 &&
                          QUrl(panel.previewItemAtIndex(0)).fileName() == QLatin1String(name);
               }) &&
               TransferWindowHarness::WaitForIdle(window->Record());
    };
    ASSERT_TRUE(preview("a.txt")) << TransferWindowHarness::Describe(window);
    EXPECT_EQ(e2e::CountOccurrences(Log(), "\"RETR a.txt\""), 1);
    ASSERT_EQ(QuickLookController::sharedController().numberOfPreviewItems(), 1);
    const fs::path copy = QUrl(QuickLookController::sharedController().previewItemAtIndex(0)).toLocalFile().toStdString();
    EXPECT_EQ(e2e::ReadFile(copy), "alpha\n");
    // Same file, same listing: the panel shows the copy already fetched, so the count of RETR
    // stays at 1.
    ASSERT_TRUE(preview("a.txt"));
    EXPECT_EQ(e2e::CountOccurrences(Log(), "\"RETR a.txt\""), 1);

    // Changed on the server: fetched again once the listing shows it.
    std::ofstream(root / "a.txt") << "alpha, longer now\n";
    // The new contents are 18 bytes instead of 6, so the refreshed listing differs in size even if
    // the time it gives for the file is the same.
    PerformWindowAction(*window, "refresh", nullptr);
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    ASSERT_TRUE(preview("a.txt"));
    EXPECT_EQ(e2e::CountOccurrences(Log(), "\"RETR a.txt\""), 2);

    // A copy deleted by hand is fetched again.
    const fs::path second = QUrl(QuickLookController::sharedController().previewItemAtIndex(0)).toLocalFile().toStdString();
    // The server's file and the listing are unchanged this time. Only the missing local copy can
    // cause the third RETR.
    fs::remove(second);
    ASSERT_TRUE(preview("a.txt"));
    EXPECT_EQ(e2e::CountOccurrences(Log(), "\"RETR a.txt\""), 3);

    ASSERT_TRUE(preview("picture.png"));
    QWidget* panel = QuickLookController::sharedController().panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->findChild<QWidget*>("quickLookImage")->isVisible());
    TransferWindowHarness::SaveScreenshot(panel, "quick_look_image_preview");

    const fs::path last = QUrl(QuickLookController::sharedController().previewItemAtIndex(0)).toLocalFile().toStdString();
    DeleteQuickLookCopies();
    EXPECT_FALSE(IsQuickLookShowing());
    EXPECT_FALSE(fs::exists(last));
    // This path was removed by hand above, but a.txt was fetched once more after that and its copy
    // may have been written to the same place, so it is checked as well.
    EXPECT_FALSE(fs::exists(second));
    EXPECT_EQ(QuickLookCacheController::Shared()->Count(), 0u);
}

// With the preview open, Select All (Ctrl+A) in a large folder fetches
// nothing more: the preview shows the current row, and only that row's file
// is fetched; the next row (Down) is fetched alone. Select All twice.
TEST_F(DropTest, APreviewFetchesTheCurrentRowNeverTheWholeSelection)
{
    const fs::path many = server.userRoot() / "many";
    fs::create_directories(many);
    constexpr int kFiles = 400;
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        // The zero-padded numbers make name order the same as number order, so the row below
        // f0000.txt is f0001.txt.
        std::snprintf(name, sizeof name, "f%04d.txt", i);
        std::ofstream(many / name) << "file " << i << "\n";
    }
    TransferWindowController* window = LogIn("/many/");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return window->Model().rowCount() == kFiles; }));
    QTableView& table = window->Table();
    // The preview is a window of its own and can hold the keyboard focus. The key presses below go
    // to whatever widget has the focus, so the table must get it back first.
    const auto focusTable = [&] {
        window->activateWindow();
        table.setFocus();
        return QTest::qWaitForWindowActive(window) && QApplication::focusWidget() == &table;
    };
    const auto retrieved = [&] { return e2e::CountOccurrences(Log(), "\"RETR "); };
    const auto shows = [&](const char* name) {
        QuickLookController& panel = QuickLookController::sharedController();
        return IsQuickLookShowing() && panel.numberOfPreviewItems() == 1 &&
               QUrl(panel.previewItemAtIndex(0)).fileName() == QLatin1String(name);
    };
    const auto count = [&] { return window->findChild<QLabel*>("itemCountTextField")->text().toStdString(); };

    // A real click sets the current row as well as the selection, and it is the current row that
    // the preview follows.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, CenterOfRow(window, "f0000.txt"));
    ASSERT_TRUE(focusTable());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return shows("f0000.txt"); }))
        << TransferWindowHarness::Describe(window);
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    EXPECT_EQ(retrieved(), 1);
    // The cache is shared by the whole process, so the checks below count from this value instead
    // of assuming that it started empty.
    const size_t copies = QuickLookCacheController::Shared()->Count();

    // Each round adds one fetch, and only through Down. In round 0 the count is 1 after Select All
    // and 2 after Down; in round 1 it is 2 and then 3. The second round shows that Select All
    // still fetches nothing once the current row has moved on.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(focusTable());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        // The text holds the number of files written out, so it has to change together with
        // kFiles.
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return count() == "400 of 400 selected"; })) << count();
        // Waiting for idle gives any wrongly started fetch the time to appear in the log before
        // the count is checked.
        ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
        EXPECT_EQ(retrieved(), 1 + round) << "Select All fetched the selection";
        EXPECT_EQ(QuickLookCacheController::Shared()->Count(), copies + round);
        EXPECT_TRUE(IsQuickLookShowing());

        // The next row alone, as Down selects it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        // Select All leaves the current row where it was, so Down goes on from f0000.txt in round
        // 0 and from f0001.txt in round 1.
        const char* next = round == 0 ? "f0001.txt" : "f0002.txt";
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return shows(next); }))
            << TransferWindowHarness::Describe(window) << " " << count();
        ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
        EXPECT_EQ(retrieved(), 2 + round);
        EXPECT_EQ(QuickLookCacheController::Shared()->Count(), copies + round + 1);
    }
    // Closes the panel and empties the shared cache, so that nothing of this test is left for the
    // next one.
    DeleteQuickLookCopies();
}

// A VMS server names a folder's directory file in a move: [.SUB] moves as
// SUB.DIR, or SUB.dir with "LowerCaseVMSNames".
TEST(VMSDropTest, AFolderMovesThroughItsDirectoryFile)
{
    TransferWindowHarness harness;
    test_peers::ScriptedFtpServer server;
    server.setAccount("vmsuser", "vms-pass");
    // The scripted replies make the server look like VMS: the system name, a current directory in
    // VMS form, and below it a listing in which folders appear as .DIR files with a version
    // number.
    server.setReply("SYST", {"215 VMS OpenVMS V8.4 on node TEST"});
    server.setReply("PWD", {"257 \"DISK$USER:[USER]\" is current directory."});
    // 350 asks for the second half of a rename and 250 confirms it, so the window sends RNTO after
    // RNFR and ends the command normally.
    server.setReply("RNFR", {"350 Ready for destination name."});
    server.setReply("RNTO", {"250 Rename successful."});
    server.setListing("/", "Directory DISK$USER:[USER]\r\n\r\n"
                           "B.DIR;1              1/3          5-MAR-2024 18:09:00  [USER]  (RWED,RWED,RE,)\r\n"
                           "SUB.DIR;1            1/3          5-MAR-2024 18:09:00  [USER]  (RWED,RWED,RE,)\r\n"
                           "F.TXT;1              2/3          5-MAR-2024 18:09:00  [USER]  (RWED,RWED,RE,)\r\n"
                           "\r\nTotal of 3 files, 4/9 blocks.\r\n");
    ASSERT_TRUE(server.start());
    TransferWindowController* window =
        OpenAndLogIn("ftp://vmsuser@127.0.0.1:" + std::to_string(server.port()) + "/", "vms-pass", 1);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return TransferWindowHarness::RowNames(window).size() == 3; }))
        << TransferWindowHarness::RowNames(window).join(",").toStdString();
    const QStringList names = TransferWindowHarness::RowNames(window);
    QString sub, target;
    for (const QString& name : names) {
        if (name.contains("SUB")) sub = name;
        // Accepts the name with or without the bracket form. SUB contains a B too, but does not
        // start with one, so it cannot be taken for the target.
        if (name.startsWith("B") || name.startsWith("[.B")) target = name;
    }
    ASSERT_FALSE(sub.isEmpty()) << names.join(",").toStdString();
    const auto moveCount = [&] {
        int count = 0;
        // rfind with position 0 can only match at the start of the line, so this counts commands
        // that begin with RNFR.
        for (const std::string& line : server.commands()) count += line.rfind("RNFR", 0) == 0 ? 1 : 0;
        return count;
    };
    for (const bool lower : {false, true}) {
        // The preference belongs to the whole process, so its value is kept here and put back once
        // the move is over. It has to stay set until then, because it decides the name that is
        // sent.
        const bool before = LowerCaseVMSNames.Get();
        LowerCaseVMSNames.Set(lower);
        TransferWindowHarness::SelectNames(window, {sub});
        std::unique_ptr<QMimeData> dragged(DraggedRowsData(*window));
        ASSERT_NE(dragged, nullptr);
        // The server keeps the commands of the earlier round, so the wait below looks for one more
        // RNFR than there was before this drop.
        const int moves = moveCount();
        const int coded = window->Record()->file_list->FindByName(target.toStdString(), true) - 1;
        EXPECT_TRUE(DropOnFileList(*window, dragged.get(), Qt::CopyAction | Qt::MoveAction, window->Record(),
                                   window->Model().RowForCodedIndex(coded)));
        EXPECT_TRUE(TransferWindowHarness::WaitFor([&] { return moveCount() > moves; }));
        EXPECT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
        LowerCaseVMSNames.Set(before);
        // Holds the renames of both rounds. The comparison respects case, so SUB.DIR from the
        // first round cannot satisfy the second round's search for SUB.dir.
        std::string renames;
        for (const std::string& line : server.commands())
            if (line.rfind("RN", 0) == 0) renames += line + "\n";
        EXPECT_NE(renames.find(lower ? "RNFR SUB.dir" : "RNFR SUB.DIR"), std::string::npos) << renames;
        // The search starts at the last RNTO, so it looks at this round's destination only. The
        // newline in the text requires the name to end the line, whatever path stands before it.
        EXPECT_NE(renames.find(lower ? "SUB.dir\n" : "SUB.DIR\n", renames.rfind("RNTO")), std::string::npos) << renames;
    }
    // This test does not use the fixture and its TearDown, so it closes its window itself, while
    // the scripted server is still there.
    e2e::CloseAllTransferWindows();
}

}  // namespace
