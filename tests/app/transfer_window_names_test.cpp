// Names that are not ASCII in a transfer window on vsftpd serving UTF-8
// names, whether it lists "UTF8" among its features or not (as installed):
// the table shows them as the server's file system has them, a row fetched
// with Get lands in a local file of the same name, and a file dropped on the
// window reaches the server's disk under its UTF-8 name.
#include "app/address_arguments.h"
#include "engine/window/transfer_window.h"
#include "peers/vsftpd_server.h"
#include "support/engine/window_login.h"
#include "transfer_window_harness.h"
#include "ui/transfer/transfer_window_controller.h"

#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace fs = std::filesystem;
using e2e::TransferWindowHarness;

namespace {

// Grüße ünïcødé.txt and 日本語.txt
const std::string kGreetings = "Gr\xc3\xbc\xc3\x9f" "e \xc3\xbcn\xc3\xaf" "c\xc3\xb8" "d\xc3\xa9.txt";
const std::string kJapanese = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt";

int RowOf(TransferWindowController* window, const std::string& name)
{
    const QStringList rows = TransferWindowHarness::RowNames(window);
    return int(rows.indexOf(QString::fromStdString(name)));
}

// Opens the folder of the server as `ludra <address>` does, logs in through
// the password sheet and waits for the listing of `rows` entries; null when
// one of these did not happen.
TransferWindowController* OpenAndLogIn(const test_peers::VsftpdServer& server, const std::string& folder, int rows)
{
    const std::string address = "ftp://" + test_support::EscapedForAddress(server.account().name) + "@127.0.0.1:" +
                                std::to_string(server.port()) + folder;
    if (OpenTransferAddress(address) != 0) return nullptr;
    TransferWindowController* window = TransferWindowHarness::WaitForWindow();
    if (window == nullptr) return nullptr;
    QDialog* sheet = TransferWindowHarness::WaitForSheet(window, "passwordSheet");
    if (sheet == nullptr) return nullptr;
    TransferWindowHarness::AnswerPassword(sheet, server.account().password);
    if (!TransferWindowHarness::WaitFor([&] {
            return window->Record()->file_list_valid && TransferWindowHarness::RowNames(window).size() == rows;
        }) ||
        !TransferWindowHarness::WaitForIdle(window->Record()))
        return nullptr;
    return window;
}

// Types the text into the widget, a key for each character; those beyond
// ASCII arrive as an input method's keyboard gives them, a key with its text.
void TypeText(QWidget* widget, const QString& text)
{
    for (const QChar character : text) {
        if (character.unicode() < 0x80) {
            QTest::keyClicks(widget, QString(character));
        } else {
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
        }
    }
}

// A drop as the table receives it from the window system.
bool DropAt(QWidget* target, QPoint at, const QMimeData* data)
{
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted() && drop.dropAction() != Qt::IgnoreAction;
}

TEST(TransferWindowNamesTest, UTF8NamesAreShownDownloadedAndUploadedUnderTheirNames)
{
    const struct {
        const char* what;
        bool utf8Feature;
    } cases[] = {{"a server that lists UTF8", true}, {"vsftpd as installed", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_peers::VsftpdServer server{{.anonymous = false, .localUser = true}};
        if (c.utf8Feature) server.set("utf8_filesystem", "YES");
        const fs::path root = server.userRoot() / "names";
        fs::create_directories(root);
        std::ofstream(root / kGreetings) << "greetings\n";
        std::ofstream(root / kJapanese) << "nihongo\n";
        ASSERT_TRUE(server.start());
        TransferWindowHarness harness;

        TransferWindowController* window = OpenAndLogIn(server, "/names/", 2);
        ASSERT_NE(window, nullptr);
        QStringList expected{QString::fromStdString(kGreetings), QString::fromStdString(kJapanese)};
        expected.sort();
        QStringList shown = TransferWindowHarness::RowNames(window);
        shown.sort();
        EXPECT_EQ(shown, expected);
        if (c.utf8Feature) TransferWindowHarness::SaveScreenshot(window, "transfer_window_utf8_names");

        // A click on the row, one on Get, and the folder chosen in the sheet.
        QTableView& table = window->Table();
        const int row = RowOf(window, kJapanese);
        ASSERT_GE(row, 0);
        const QRect cell = table.visualRect(table.model()->index(row, 0));
        QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QWidget* get = window->findChild<QWidget*>("getButton");
        ASSERT_NE(get, nullptr);
        QTest::mouseClick(get, Qt::LeftButton);
        QDialog* chooser = TransferWindowHarness::WaitForSheet(window, "chooseFolderSheet");
        ASSERT_NE(chooser, nullptr) << TransferWindowHarness::Describe(window);
        TransferWindowHarness::ChooseFolder(chooser, harness.downloads);
        ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
        EXPECT_EQ(e2e::ReadFile(harness.downloads / kJapanese), "nihongo\n");
        std::vector<std::string> local;
        for (const auto& item : fs::directory_iterator(harness.downloads))
            local.push_back(item.path().filename().string());
        EXPECT_EQ(local, std::vector<std::string>{kJapanese});

        // A local file dropped on the window's empty space.
        const std::string upload = "Hochgeladen \xc3\xbc.txt";
        const fs::path outgoing = harness.downloads / "outgoing";
        fs::create_directories(outgoing);
        std::ofstream(outgoing / upload) << "uploaded\n";
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString((outgoing / upload).string()))});
        QWidget* viewport = table.viewport();
        ASSERT_TRUE(DropAt(viewport, QPoint(20, viewport->height() - 5), &data))
            << TransferWindowHarness::Describe(window) << " viewport height " << viewport->height() << ", rows "
            << table.model()->rowCount() << ", local " << local.size();
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return e2e::ReadFile(root / upload) == "uploaded\n"; }))
            << TransferWindowHarness::Describe(window);
        ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
        e2e::CloseAllTransferWindows();
    }
}

// vsftpd as installed (no UTF8 among its features) in a folder whose names
// are ISO Latin 1: a put of a name that encoding cannot hold stores the
// name's UTF-8 bytes, never '_' in place of its characters. Put twice, from
// the Put button, the path typed into the panel, Return and the panel's Put.
TEST(TransferWindowNamesTest, ANameTheFolderEncodingLacksIsPutAsUTF8)
{
    test_peers::VsftpdServer server{{.anonymous = false, .localUser = true}};
    const fs::path root = server.userRoot() / "latin";
    fs::create_directories(root);
    std::ofstream(root / "caf\xe9.txt") << "latin\n";
    ASSERT_TRUE(server.start());
    TransferWindowHarness harness;
    TransferWindowController* window = OpenAndLogIn(server, "/latin/", 1);
    ASSERT_NE(window, nullptr);

    const fs::path outgoing = harness.downloads / "outgoing";
    fs::create_directories(outgoing);
    std::vector<std::string> expected{"caf\xe9.txt"};
    // 日本 テスト.txt and テスト 2.txt
    for (const std::string name : {"\xe6\x97\xa5\xe6\x9c\xac \xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88.txt",
                                   "\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88 2.txt"}) {
        SCOPED_TRACE(name);
        std::ofstream(outgoing / name) << "put\n";
        QTest::mouseClick(window->findChild<QToolButton*>("putButton"), Qt::LeftButton);
        QDialog* panel = TransferWindowHarness::WaitForSheet(window, "putPanel");
        ASSERT_NE(panel, nullptr) << TransferWindowHarness::Describe(window);
        auto* path = panel->findChild<QLineEdit*>("putPathField");
        path->setFocus();
        path->selectAll();
        TypeText(path, QString::fromStdString((outgoing / name).string()));
        QTest::keyClick(path, Qt::Key_Return);
        auto* putAs = panel->findChild<QLineEdit*>("putAsTextField");
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return !putAs->text().isEmpty(); }));
        EXPECT_EQ(putAs->text().toStdString(), name) << "the name offered is the file's own";
        const auto stores = [&] { return e2e::CountOccurrences(e2e::ReadFile(server.folder() / "vsftpd.log"), "\"STOR "); };
        const int before = stores();
        QTest::mouseClick(panel->findChild<QPushButton*>("putButton"), Qt::LeftButton);
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return stores() > before; }))
            << TransferWindowHarness::Describe(window);
        ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
        expected.push_back(name);
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> stored;
        for (const auto& item : fs::directory_iterator(root)) stored.push_back(item.path().filename().string());
        std::sort(stored.begin(), stored.end());
        EXPECT_EQ(stored, expected);
        EXPECT_EQ(e2e::ReadFile(root / name), "put\n");
    }
    e2e::CloseAllTransferWindows();
}

}  // namespace
