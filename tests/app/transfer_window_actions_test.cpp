// A transfer window's actions on real servers: in-place renames, refresh
// and location files on vsftpd; the send-commands sheet on proftpd; and
// the window with its menus open on screen.
#include "app/address_arguments.h"
#include "core/transcript.h"
#include "engine/window/transfer_window.h"
#include "peers/pausing_ftp_relay.h"
#include "peers/proftpd_server.h"
#include "peers/run_tool.h"
#include "peers/scripted_ftp_server.h"
#include "core/memory_manager.h"
#include "core/text_encoding.h"
#include "model/shortcut_services.h"
#include "peers/vsftpd_server.h"
#include "prefs/preferences_table.h"
#include "support/engine/window_login.h"
#include "transfer_window_harness.h"
#include "ui/text_window_controller.h"
#include "ui/transfer/file_list_model.h"
#include "ui/transfer/location_file_save.h"
#include "ui/transfer/send_commands_sheet.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/transfer/window_actions.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>


namespace fs = std::filesystem;
using e2e::TransferWindowHarness;

namespace {

std::string Command(const std::string& line)
{
    std::string output;
    if (FILE* pipe = ::popen(line.c_str(), "r")) {
        char buffer[256];
        while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
        ::pclose(pipe);
    }
    return output;
}

// Logs in through the password sheet and waits for the listing.
TransferWindowController* OpenAndLogIn(const std::string& address, const std::string& password, int rows)
{
    if (OpenTransferAddress(address) != 0) return nullptr;
    TransferWindowController* window = TransferWindowHarness::WaitForWindow();
    if (window == nullptr) return nullptr;
    QDialog* sheet = TransferWindowHarness::WaitForSheet(window, "passwordSheet");
    if (sheet == nullptr) return nullptr;
    TransferWindowHarness::AnswerPassword(sheet, password);
    if (!TransferWindowHarness::WaitFor([&] {
            return window->Record()->file_list_valid && TransferWindowHarness::RowNames(window).size() >= rows;
        }))
        return nullptr;
    TransferWindowHarness::WaitForIdle(window->Record());
    return window;
}

// Clones the window (Ctrl+Shift+D) and waits until the clone lists `listed`
// and is idle; null when it does not.
TransferWindowController* CloneWindow(TransferWindowController* first, const QString& listed)
{
    first->activateWindow();
    if (!QTest::qWaitForWindowActive(first)) return nullptr;
    QTest::keyClick(&first->Table(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    TransferWindowController* second = nullptr;
    if (!TransferWindowHarness::WaitFor([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* window = qobject_cast<TransferWindowController*>(widget); window && window != first &&
                    window->isVisible() && window->Record()->file_list_valid &&
                    TransferWindowHarness::RowNames(window).contains(listed))
                    second = window;
            return second != nullptr;
        }) ||
        !TransferWindowHarness::WaitForIdle(second->Record()))
        return nullptr;
    return second;
}

// Every item of the menu (and of its submenus) has a title to be read out.
void ExpectNamedItems(QMenu* menu)
{
    for (QAction* item : menu->actions()) {
        if (item->isSeparator()) continue;
        EXPECT_FALSE(item->text().trimmed().isEmpty()) << item->objectName().toStdString();
        if (item->menu() != nullptr) ExpectNamedItems(item->menu());
    }
}

// What assistive technology reads from the open menu: a name for every item.
void ExpectAccessibleMenuItems(QMenu* menu)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(menu);
    ASSERT_NE(accessible, nullptr);
    ASSERT_GT(accessible->childCount(), 0);
    for (int i = 0; i < accessible->childCount(); ++i) {
        QAccessibleInterface* item = accessible->child(i);
        if (item == nullptr || item->role() == QAccessible::Separator) continue;
        EXPECT_FALSE(item->text(QAccessible::Name).trimmed().isEmpty()) << "item " << i;
    }
}

// Every control of the widget has an accessible name.
void ExpectAccessibleNames(QWidget* root)
{
    for (QWidget* control : root->findChildren<QWidget*>()) {
        if (!control->isVisible() || qobject_cast<QMenu*>(control) != nullptr) continue;
        if (qobject_cast<QAbstractButton*>(control) == nullptr && qobject_cast<QLineEdit*>(control) == nullptr &&
            qobject_cast<QPlainTextEdit*>(control) == nullptr && qobject_cast<QTableView*>(control) == nullptr)
            continue;
        EXPECT_FALSE(control->accessibleName().isEmpty())
            << control->metaObject()->className() << " " << control->objectName().toStdString();
    }
}

// Escape as a person types it: on an X display through the X server, so it
// reaches the window that the server gives the keys to; elsewhere to the
// focused control.
void TypeEscape()
{
    if (QGuiApplication::platformName() != "xcb") {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        return;
    }
    for (const char* how : {"down", "up"}) {
        const test_peers::ToolResult result =
            test_peers::RunTool({"/usr/bin/python3", LUDRA_X11_SUPPORT, "key", "Escape", how});
        EXPECT_EQ(result.status, 0) << test_peers::Describe(result);
    }
}

// The address text of shortcuts as the shortcuts library will write it:
// one address per line, without password.
class AddressLinesServices : public ShortcutServices {
public:
    std::string NewShortcutID() override { return "id"; }
    PasteboardWriterPtr MakeShortcutPasteboardWriter(const ShortcutForAccessSpec&, DragSourceRef) override
    {
        return {};
    }
    void ShortcutsToURLBuffer(const std::vector<ShortcutForAccessSpec>& shortcuts, bool, EIncludeBrackets,
                              Utilities::TextEncoding, bool, bool, Handle buffer) override
    {
        std::string text;
        for (const ShortcutForAccessSpec& shortcut : shortcuts)
            text += shortcut.spec->GetRemoteItemSpec()->GetURLString(Utilities::encodingUTF8, false, false) + "\n";
        PtrToXHand(text.data(), buffer, long(text.size()));
    }
};

class VsftpdActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = server.userRoot() / "sub";
        fs::create_directories(root / "inner");
        std::ofstream(root / "a.txt") << "alpha\n";
        std::ofstream(root / "b.txt") << "beta\n";
        ASSERT_TRUE(server.start());
    }
    void TearDown() override { e2e::CloseAllTransferWindows(); }
    TransferWindowController* LogIn()
    {
        return OpenAndLogIn("ftp://" + test_support::EscapedForAddress(server.account().name) + "@127.0.0.1:" +
                                std::to_string(server.port()) + "/sub/",
                            server.account().password, 3);
    }
    std::string Log() const { return e2e::ReadFile(server.folder() / "vsftpd.log"); }
    void Rename(TransferWindowController* window, const QString& from, const QString& to)
    {
        const int coded = window->Record()->file_list->FindByName(from.toStdString(), true) - 1;
        const int row = window->Model().RowForCodedIndex(coded);
        window->Model().setData(window->Model().index(row, 0), to, Qt::EditRole);
    }

    // A folder "many" of twelve files, f10.txt to f21.txt, listed.
    TransferWindowController* LogInToTwelveFiles()
    {
        const fs::path many = server.userRoot() / "many";
        fs::create_directories(many);
        for (int i = 10; i < 22; ++i) std::ofstream(many / ("f" + std::to_string(i) + ".txt")) << "file " << i << "\n";
        return LogInTo("/many/", 12);
    }

    TransferWindowController* LogInTo(const std::string& folder, int rows)
    {
        return OpenAndLogIn("ftp://" + test_support::EscapedForAddress(server.account().name) + "@127.0.0.1:" +
                                std::to_string(server.port()) + folder,
                            server.account().password, rows);
    }
    static int RowOf(TransferWindowController* window, const QString& name)
    {
        return int(TransferWindowHarness::RowNames(window).indexOf(name));
    }
    static void ClickRow(TransferWindowController* window, const QString& name, Qt::KeyboardModifiers held = {})
    {
        QTableView& table = window->Table();
        const QRect cell = table.visualRect(table.model()->index(RowOf(window, name), 0));
        QTest::mouseClick(table.viewport(), Qt::LeftButton, held, cell.center());
    }
    static QString CountText(TransferWindowController* window)
    {
        return window->findChild<QLabel*>("itemCountTextField")->text();
    }
    static QDialog* OpenPutPanel(TransferWindowController* window)
    {
        QTest::mouseClick(window->findChild<QToolButton*>("putButton"), Qt::LeftButton);
        return TransferWindowHarness::WaitForSheet(window, "putPanel");
    }
    // The panel's tree shows the path's row on screen.
    static bool ShowsRow(QDialog* panel, const QString& path)
    {
        auto* files = panel->findChild<QTreeView*>("putFileBrowser");
        const QModelIndex index = static_cast<QFileSystemModel*>(files->model())->index(path);
        return index.isValid() && files->viewport()->rect().intersects(files->visualRect(index));
    }
    static void TypePath(QDialog* panel, const QString& path)
    {
        auto* field = panel->findChild<QLineEdit*>("putPathField");
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, path);
        QTest::keyClick(field, Qt::Key_Return);
    }
    int Sent(const char* command) const { return e2e::CountOccurrences(Log(), std::string("\"") + command); }

    test_peers::VsftpdServer server{{.anonymous = false, .localUser = true}};
    TransferWindowHarness harness;
    fs::path root;
};

TEST_F(VsftpdActionsTest, APlainClickInASelectionSelectsThatRowAlone)
{
    TransferWindowController* window = LogInToTwelveFiles();
    ASSERT_NE(window, nullptr);
    QTableView& table = window->Table();
    window->activateWindow();
    table.setFocus();
    QTest::keyClick(&table, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return CountText(window) == "12 of 12 selected"; }))
        << CountText(window).toStdString();

    ClickRow(window, "f15.txt");
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return CountText(window) == "1 of 12 selected"; }))
        << CountText(window).toStdString();
    // Control and Shift extend the selection again.
    ClickRow(window, "f17.txt", Qt::ControlModifier);
    ClickRow(window, "f19.txt", Qt::ShiftModifier);
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return CountText(window) == "4 of 12 selected"; }))
        << CountText(window).toStdString();
    ClickRow(window, "f18.txt");
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return CountText(window) == "1 of 12 selected"; }))
        << CountText(window).toStdString();

    QTest::mouseClick(window->findChild<QWidget*>("getButton"), Qt::LeftButton);
    QDialog* chooser = TransferWindowHarness::WaitForSheet(window, "chooseFolderSheet");
    ASSERT_NE(chooser, nullptr) << TransferWindowHarness::Describe(window);
    TransferWindowHarness::ChooseFolder(chooser, harness.downloads);
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return fs::exists(harness.downloads / "f18.txt"); }));
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    EXPECT_EQ(Sent("RETR"), 1) << Log();
    EXPECT_EQ(std::distance(fs::directory_iterator(harness.downloads), fs::directory_iterator()), 1);
}

// Shift+click five rows, then Control+click one of them: it leaves the
// selection (and comes back with the next Control+click), and Get fetches
// the other rows only.
TEST_F(VsftpdActionsTest, AControlClickTakesASelectedRowOut)
{
    TransferWindowController* window = LogInToTwelveFiles();
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ClickRow(window, "f10.txt");
    ClickRow(window, "f14.txt", Qt::ShiftModifier);
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return CountText(window) == "5 of 12 selected"; }))
        << CountText(window).toStdString();
    for (const auto& [name, count] : {std::pair{"f12.txt", "4 of 12 selected"}, std::pair{"f12.txt", "5 of 12 selected"},
                                      std::pair{"f12.txt", "4 of 12 selected"}, std::pair{"f13.txt", "3 of 12 selected"}}) {
        SCOPED_TRACE(std::string(name) + ", " + count);
        ClickRow(window, name, Qt::ControlModifier);
        EXPECT_TRUE(TransferWindowHarness::WaitFor([&] { return CountText(window) == count; }))
            << CountText(window).toStdString();
    }

    QTest::mouseClick(window->findChild<QWidget*>("getButton"), Qt::LeftButton);
    QDialog* chooser = TransferWindowHarness::WaitForSheet(window, "chooseFolderSheet");
    ASSERT_NE(chooser, nullptr) << TransferWindowHarness::Describe(window);
    QTest::keyClicks(chooser->focusWidget(), QString::fromStdString(harness.downloads.string()));
    QTest::keyClick(chooser->focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return Sent("RETR") == 3; })) << Log();
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    std::vector<std::string> fetched;
    for (const auto& item : fs::directory_iterator(harness.downloads)) fetched.push_back(item.path().filename().string());
    std::sort(fetched.begin(), fetched.end());
    EXPECT_EQ(fetched, (std::vector<std::string>{"f10.txt", "f11.txt", "f14.txt"}));
    EXPECT_EQ(Sent("RETR"), 3) << Log();
}

// Get As (Ctrl+Alt+G), then a folder path typed into the chooser: a folder
// that does not exist is said so and nothing is fetched; the typed folder
// gets the file, no other folder. The keys reach the chooser while another
// window is active, as under a window manager that gives the keyboard to
// the window beneath the pointer: the chooser then wrote the folders the
// typed path passes through into its field and took the first of them.
TEST_F(VsftpdActionsTest, GetAsSavesIntoTheTypedFolderOrSaysItIsMissing)
{
    TransferWindowController* window = LogIn();
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ClickRow(window, "a.txt");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);
    auto* chooser = qobject_cast<QFileDialog*>(TransferWindowHarness::WaitForSheet(window, "chooseFolderSheet"));
    ASSERT_NE(chooser, nullptr) << TransferWindowHarness::Describe(window);
    const fs::path start = chooser->directory().absolutePath().toStdString();
    // Empty at every run, also when an earlier run in this process filled it.
    fs::remove_all(start / "deep");
    fs::create_directories(start / "deep" / "target");
    QWidget elsewhere;
    elsewhere.setWindowTitle("Elsewhere");
    elsewhere.resize(200, 100);
    // Beside the transfer window, so that the screenshot shows the chooser.
    elsewhere.move(window->frameGeometry().right() + 20, window->frameGeometry().top());
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    QWidget* field = chooser->focusWidget();
    ASSERT_NE(field, nullptr);

    QTest::keyClicks(field, "deep/missing");
    QTest::keyClick(field, Qt::Key_Return);
    QPointer<QMessageBox> missing;
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
        for (auto* box : chooser->findChildren<QMessageBox*>())
            if (box->isVisible()) missing = box;
        return missing != nullptr || !chooser->isVisible();
    }));
    ASSERT_NE(missing, nullptr) << "the chooser closed on a folder that does not exist";
    EXPECT_EQ(missing->text().toStdString(), "There is no folder \"deep/missing\".");
    TransferWindowHarness::SaveScreenshot(window, "get_as_typed_folder_missing");
    QTest::keyClick(missing->focusWidget() != nullptr ? missing->focusWidget() : missing, Qt::Key_Return);
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return missing == nullptr || !missing->isVisible(); }));
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(Sent("RETR"), 0) << Log();

    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, "deep/target");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return fs::exists(start / "deep" / "target" / "a.txt"); }))
        << TransferWindowHarness::Describe(window);
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    EXPECT_EQ(e2e::ReadFile(start / "deep" / "target" / "a.txt"), "alpha\n");
    EXPECT_EQ(Sent("RETR"), 1) << Log();
    std::vector<fs::path> files;
    for (const auto& item : fs::recursive_directory_iterator(start / "deep"))
        if (item.is_regular_file()) files.push_back(item.path());
    EXPECT_EQ(files, std::vector<fs::path>{start / "deep" / "target" / "a.txt"});
    EXPECT_FALSE(fs::exists(start / "a.txt"));
}

// Get As (Ctrl+Alt+G) on a file of a window that is downloading runs in
// the other window on the server, which lies behind it: that window comes
// to the front with its folder chooser and takes the keys, so Escape
// cancels the chooser. The download goes on to its end; nothing else is
// fetched.
TEST_F(VsftpdActionsTest, GetAsFromABusyWindowBringsTheWindowThatAsksToTheFront)
{
    e2e::WriteRandomFile(root / "big.bin", 1 << 20, 5);
    // The download's data is held after its first 64 KiB until released.
    test_peers::PausingFtpRelay relay(server.port(), 64 * 1024, std::chrono::minutes(5));
    ASSERT_NE(relay.port(), 0);
    PowerUserAsync.Set(true);  // a busy window takes commands
    // The preference and the pointer are as they were for the next test.
    struct Restore {
        QPoint pointer = QCursor::pos();
        ~Restore()
        {
            PowerUserAsync.Set(false);
            QCursor::setPos(pointer);
        }
    } restore;
    TransferWindowController* first =
        OpenAndLogIn("ftp://" + test_support::EscapedForAddress(server.account().name) + "@127.0.0.1:" +
                         std::to_string(relay.port()) + "/sub/",
                     server.account().password, 4);
    ASSERT_NE(first, nullptr);
    TransferWindowController* second = CloneWindow(first, "big.bin");
    ASSERT_NE(second, nullptr);
    // The first window, in front, covers the clone's top left part; the
    // rows clicked in it lie outside the clone.
    first->move(20, 40);
    second->setGeometry(400, 260, 800, 700);
    const QPoint covered(450, 450);
    first->raise();
    first->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(first));

    ClickRow(first, "big.bin");
    QTest::mouseClick(first->findChild<QWidget*>("getButton"), Qt::LeftButton);
    QDialog* chooser = TransferWindowHarness::WaitForSheet(first, "chooseFolderSheet");
    ASSERT_NE(chooser, nullptr) << TransferWindowHarness::Describe(first);
    TransferWindowHarness::ChooseFolder(chooser, harness.downloads);
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return relay.pauses() == 1; }))
        << TransferWindowHarness::Describe(first);
    // The window takes the keys back from its sheet (offscreen, no window
    // manager hands them on).
    first->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(first));
    ClickRow(first, "a.txt");
    // The pointer rests where the person clicked, outside the clone, so a
    // window manager that gives the keys by the pointer's position gives
    // none to the clone.
    QTableView& table = first->Table();
    const QPoint clicked =
        table.viewport()->mapToGlobal(table.visualRect(table.model()->index(RowOf(first, "a.txt"), 0)).center());
    ASSERT_FALSE(second->frameGeometry().contains(clicked));
    QCursor::setPos(clicked);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);

    QPointer<QDialog> asked = TransferWindowHarness::WaitForSheet(second, "chooseFolderSheet");
    ASSERT_NE(asked, nullptr) << TransferWindowHarness::Describe(second);
    EXPECT_EQ(asked->windowTitle().toStdString(), "Save the downloaded item in:");
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
        return QApplication::focusWidget() != nullptr && QApplication::focusWidget()->window() == asked;
    })) << "the keys are not in the chooser";
    // Which window is in front there: only a real display keeps the order.
    if (QGuiApplication::platformName() == "xcb") {
        ASSERT_FALSE(asked->frameGeometry().contains(covered));
        EXPECT_EQ(QGuiApplication::topLevelAt(covered), second->windowHandle()) << "the window stayed behind";
    }
    TransferWindowHarness::SaveScreenshot(second, "get-as-chooser-brought-to-the-front");

    TypeEscape();
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return asked.isNull() || !asked->isVisible(); }))
        << "Escape did not reach the chooser";
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(second->Record())) << TransferWindowHarness::Describe(second);
    relay.release();
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(first->Record())) << TransferWindowHarness::Describe(first);
    EXPECT_EQ(e2e::Sha256(e2e::ReadFile(harness.downloads / "big.bin")), e2e::Sha256(e2e::ReadFile(root / "big.bin")));
    EXPECT_EQ(Sent("RETR"), 1) << Log();
    EXPECT_FALSE(fs::exists(harness.downloads / "a.txt"));
}

TEST_F(VsftpdActionsTest, TheKeyThatEndsAnInPlaceRenameOpensNothing)
{
    TransferWindowController* window = LogIn();
    ASSERT_NE(window, nullptr);
    QTableView& table = window->Table();
    window->activateWindow();
    struct Case {
        Qt::Key key;
        const char* from;
        const char* to;
        bool renamed;
    };
    for (const Case& test : {Case{Qt::Key_Return, "a.txt", "by-return.txt", true},
                             Case{Qt::Key_Enter, "b.txt", "by-enter.txt", true},
                             Case{Qt::Key_Escape, "by-return.txt", "kept.txt", false}}) {
        SCOPED_TRACE(test.to);
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return RowOf(window, test.from) >= 0; }));
        const int opened = Sent("RETR") + Sent("SIZE") + Sent("MDTM");
        const int renames = Sent("RNFR");
        ClickRow(window, test.from);
        table.setFocus();
        QTest::keyClick(&table, Qt::Key_F2);
        QLineEdit* editor = nullptr;
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
            for (QLineEdit* open : table.findChildren<QLineEdit*>())
                if (open->isVisible()) editor = open;
            return editor != nullptr;
        }));
        editor->selectAll();
        QTest::keyClicks(editor, test.to);
        QTest::keyClick(editor, test.key);
        if (test.renamed) {
            ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return fs::exists(root / test.to); }))
                << TransferWindowHarness::Describe(window);
            EXPECT_EQ(Sent("RNFR"), renames + 1);
        }
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
            for (QLineEdit* open : table.findChildren<QLineEdit*>())
                if (open->isVisible()) return false;
            return true;
        }));
        ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
        EXPECT_EQ(Sent("RETR") + Sent("SIZE") + Sent("MDTM"), opened) << Log();
        EXPECT_FALSE(fs::exists(harness.downloads / test.from));
        if (!test.renamed) {
            EXPECT_EQ(Sent("RNFR"), renames);
            EXPECT_FALSE(fs::exists(root / test.to));
        }
    }
}

// F2 on a row, a name typed, Return. An emptied name, or one holding a '/'
// (which would move the file into the folder "inner"), is refused in the
// list: the old name comes back and the server is asked nothing. After a
// rename the renamed row stays selected, so the next key (Delete) acts on
// it. Renamed twice.
TEST_F(VsftpdActionsTest, AnInPlaceRenameRefusesNoNameAndASlashAndKeepsTheRowSelected)
{
    TransferWindowController* window = LogIn();
    ASSERT_NE(window, nullptr);
    QTableView& table = window->Table();
    const auto visibleEditor = [&]() -> QLineEdit* {
        for (QLineEdit* open : table.findChildren<QLineEdit*>())
            if (open->isVisible()) return open;
        return nullptr;
    };
    const auto renameByKeys = [&](const char* from, const char* to) {
        // As a click on the window makes it active again.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        ClickRow(window, from);
        ASSERT_EQ(QApplication::focusWidget(), &table);
        QTest::keyClick(&table, Qt::Key_F2);
        QLineEdit* editor = nullptr;
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return (editor = visibleEditor()) != nullptr; }));
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, to);
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return visibleEditor() == nullptr; }));
    };
    const auto selectedNames = [&] {
        QStringList names;
        for (const QModelIndex& row : table.selectionModel()->selectedRows()) names << row.data().toString();
        return names;
    };

    for (const char* refused : {"", "inner/a.txt"}) {
        SCOPED_TRACE(std::string("renamed to \"") + refused + "\"");
        renameByKeys("a.txt", refused);
        ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
        EXPECT_EQ(Sent("RNFR") + Sent("RNTO"), 0) << Log();
        EXPECT_EQ(TransferWindowHarness::RowNames(window), QStringList({"a.txt", "b.txt", "inner"}));
        EXPECT_EQ(window->findChildren<QMessageBox*>().size(), 0);
        EXPECT_TRUE(fs::exists(root / "a.txt"));
        EXPECT_FALSE(fs::exists(root / "inner" / "a.txt"));
    }

    const char* from = "a.txt";
    for (const char* to : {"renamed.txt", "again.txt"}) {
        SCOPED_TRACE(to);
        const int renames = Sent("RNTO");
        renameByKeys(from, to);
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return TransferWindowHarness::RowNames(window).contains(to); }))
            << TransferWindowHarness::Describe(window);
        ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
        EXPECT_EQ(Sent("RNTO"), renames + 1);
        EXPECT_TRUE(fs::exists(root / to));
        EXPECT_EQ(selectedNames(), QStringList{to});
        EXPECT_EQ(CountText(window).toStdString(), "1 of 3 selected");
        TransferWindowHarness::SaveScreenshot(window, std::string("in_place_rename_selected_") + to);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QPointer<QMessageBox> question;
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
            question = window->findChild<QMessageBox*>();
            return question && question->isVisible();
        })) << TransferWindowHarness::Describe(window);
        EXPECT_EQ(question->text().toStdString(),
                  std::string("Are you sure you want to delete the file \"") + to + "\"?");
        QTest::keyClick(question, Qt::Key_Escape);
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return !question || !question->isVisible(); }));
        ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
        from = to;
    }
    EXPECT_EQ(e2e::CountOccurrences(Log(), "DELE"), 0);
}

TEST_F(VsftpdActionsTest, ThePutPanelOpensInTheHomeFolderAndTakesATypedPath)
{
    const fs::path local = harness.downloads / "to-put";
    fs::create_directories(local);
    std::ofstream(local / "typed.txt") << "typed\n";
    TransferWindowController* window = LogIn();
    ASSERT_NE(window, nullptr);
    QDialog* panel = OpenPutPanel(window);
    ASSERT_NE(panel, nullptr) << TransferWindowHarness::Describe(window);
    EXPECT_TRUE(TransferWindowHarness::WaitFor([&] { return ShowsRow(panel, QDir::homePath()); }))
        << QDir::homePath().toStdString();

    TypePath(panel, QString::fromStdString((local / "typed.txt").string()));
    ASSERT_TRUE(TransferWindowHarness::WaitFor(
        [&] { return panel->findChild<QLineEdit*>("putAsTextField")->text() == "typed.txt"; }));
    EXPECT_TRUE(panel->isVisible()) << "Return in the path field goes to the path, it puts nothing";
    QTest::mouseClick(panel->findChild<QPushButton*>("putButton"), Qt::LeftButton);
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return e2e::ReadFile(root / "typed.txt") == "typed\n"; }))
        << TransferWindowHarness::Describe(window);
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));

    // The next panel opens where the last put chose its items.
    panel = OpenPutPanel(window);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(TransferWindowHarness::WaitFor([&] { return ShowsRow(panel, QString::fromStdString(local.string())); }));
    panel->reject();
}

TEST_F(VsftpdActionsTest, InPlaceRenameRefreshAndLocationFile)
{
    TransferWindowController* window = LogIn();
    ASSERT_NE(window, nullptr);
    TransferWindow* tw = window->Record();

    Rename(window, "a.txt", "renamed.txt");
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return fs::exists(root / "renamed.txt"); }))
        << TransferWindowHarness::Describe(window);
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(tw));
    EXPECT_EQ(e2e::CountOccurrences(Log(), "RNFR a.txt"), 1);
    EXPECT_EQ(e2e::CountOccurrences(Log(), "RNTO renamed.txt"), 1);

    // A typed line break becomes a blank.
    Rename(window, "b.txt", "two\nlines.txt");
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return fs::exists(root / "two lines.txt"); }))
        << TransferWindowHarness::Describe(window);
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(tw));

    // The same name sends nothing.
    const int renames = e2e::CountOccurrences(Log(), "RNFR");
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return TransferWindowHarness::RowNames(window).contains("renamed.txt"); }));
    Rename(window, "renamed.txt", "renamed.txt");
    EXPECT_EQ(e2e::CountOccurrences(Log(), "RNFR"), renames);

    // Refresh lists the folder shown again.
    const int listings = e2e::CountOccurrences(Log(), "\"LIST") + e2e::CountOccurrences(Log(), "\"MLSD");
    window->Refresh();
    ASSERT_TRUE(TransferWindowHarness::WaitFor(
        [&] { return e2e::CountOccurrences(Log(), "\"LIST") + e2e::CountOccurrences(Log(), "\"MLSD") > listings; }));
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(tw));
    EXPECT_TRUE(std::string(tw->list_dir).ends_with("/sub")) << tw->list_dir;

    // A location file for one selected file: type 'AURL'. The shortcuts
    // library does not write address text yet; a stand-in writes each
    // address on a line of its own.
    InstallShortcutServices(std::make_shared<AddressLinesServices>());
    const int coded = tw->file_list->FindByName("renamed.txt", true);
    ASSERT_GT(coded, 0);
    EXPECT_EQ(DefaultShortcutName(tw, {coded}), "renamed.txt shortcut");
    ASSERT_EQ(SaveOldStyleShortcut(tw, {coded}, harness.downloads, "renamed.txt shortcut", true), 0);
    const fs::path saved = harness.downloads / "renamed.txt shortcut";
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_NE(e2e::ReadFile(saved).find("/sub/renamed.txt"), std::string::npos) << e2e::ReadFile(saved);
    const std::string type =
        Command("getfattr --only-values -n user.com.apple.FinderInfo '" + saved.string() + "' 2>/dev/null");
    EXPECT_EQ(type.substr(0, 4), "AURL");
}

// Delete pressed in the file list asks first: Escape keeps the file, the
// Delete button removes it from the server.
TEST_F(VsftpdActionsTest, TheDeleteKeyAsksThenDeletesOnTheServer)
{
    TransferWindowController* window = LogIn();
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto* table = window->findChild<QTableView*>();
    ASSERT_NE(table, nullptr);
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "Delete" : "Escape");
        TransferWindowHarness::SelectNames(window, {"a.txt"});
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Delete);
        QPointer<QMessageBox> question;
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
            question = window->findChild<QMessageBox*>();
            return question && question->isVisible();
        })) << TransferWindowHarness::Describe(window);
        EXPECT_EQ(question->text().toStdString(), "Are you sure you want to delete the file \"a.txt\"?");
        if (confirm) {
            QAbstractButton* remove = nullptr;
            for (QAbstractButton* button : question->buttons())
                if (button->text() == "Delete") remove = button;
            ASSERT_NE(remove, nullptr);
            QTest::mouseClick(remove, Qt::LeftButton);
            EXPECT_TRUE(TransferWindowHarness::WaitFor([&] {
                return !fs::exists(root / "a.txt") && !TransferWindowHarness::RowNames(window).contains("a.txt");
            })) << TransferWindowHarness::Describe(window);
        } else {
            QTest::keyClick(question, Qt::Key_Escape);
            ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return !question || !question->isVisible(); }));
            ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
            EXPECT_TRUE(fs::exists(root / "a.txt"));
            EXPECT_EQ(e2e::CountOccurrences(Log(), "DELE"), 0);
        }
    }
}

TEST_F(VsftpdActionsTest, MenusOnScreen)
{
    TransferWindowController* window = LogIn();
    ASSERT_NE(window, nullptr);
    window->resize(780, 680);
    ExpectAccessibleNames(window);

    // The contextual menu of a selected file, inside the window.
    TransferWindowHarness::SelectNames(window, {"a.txt"});
    QTableView& table = window->Table();
    const QRect cell = table.visualRect(window->Model().index(0, 0));
    QMenu* menu = window->PopulateContextualMenuForRow(0);
    ExpectNamedItems(menu);
    menu->popup(table.viewport()->mapToGlobal(cell.center()));
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return menu->isVisible(); }));
    ExpectAccessibleMenuItems(menu);
    TransferWindowHarness::SaveScreenshot(window, "transfer-window-menus");
    menu->hide();

    // The recent-folders menu under its button.
    auto* recent = window->findChild<QToolButton*>("recentToolbarItem");
    ASSERT_NE(recent, nullptr);
    window->UpdateRecentFoldersMenu();
    ExpectNamedItems(window->RecentFoldersMenu());
    EXPECT_GT(window->RecentFoldersMenu()->actions().size(), 1);
    window->RecentFoldersMenu()->popup(recent->mapToGlobal(QPoint(0, recent->height())));
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return window->RecentFoldersMenu()->isVisible(); }));
    ExpectAccessibleMenuItems(window->RecentFoldersMenu());
    TransferWindowHarness::SaveScreenshot(window, "transfer-window-recent-folders");
    window->RecentFoldersMenu()->hide();

    // The send-commands sheet.
    ShowSendCommandsSheet(window->Record());
    auto* sheet = window->findChild<QDialog*>("sendCommandsSheet");
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return sheet->isVisible(); }));
    sheet->findChild<QPlainTextEdit*>("otherTextField")->setPlainText("STAT\nHELP");
    ExpectAccessibleNames(sheet);
    TransferWindowHarness::SaveScreenshot(window, "transfer-window-send-commands");
    sheet->reject();
}

// Writes a small local file and puts it from the window: the Put button, its
// path typed into the panel, Return, then the panel's Put button.
void PutThroughPanel(TransferWindowController* window, const fs::path& local)
{
    const std::string name = local.filename().string();
    std::ofstream(local) << name << "\n";
    QTest::mouseClick(window->findChild<QToolButton*>("putButton"), Qt::LeftButton);
    QDialog* panel = nullptr;
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
        for (QDialog* found : window->findChildren<QDialog*>("putPanel"))
            if (found->isVisible()) panel = found;
        return panel != nullptr;
    })) << TransferWindowHarness::Describe(window);
    auto* path = panel->findChild<QLineEdit*>("putPathField");
    path->setFocus();
    path->selectAll();
    QTest::keyClicks(path, QString::fromStdString(local.string()));
    QTest::keyClick(path, Qt::Key_Return);
    ASSERT_TRUE(TransferWindowHarness::WaitFor(
        [&] { return panel->findChild<QLineEdit*>("putAsTextField")->text() == QString::fromStdString(name); }));
    QTest::mouseClick(panel->findChild<QPushButton*>("putButton"), Qt::LeftButton);
}

// A put confirmed while the window still sends another file (the server
// holds back its answer to the first STOR) waits in that window; no other
// window opens for it.
TEST(ScriptedPutTest, APutConfirmedWhileTheWindowIsBusyStaysInIt)
{
    test_peers::ScriptedFtpServer server;
    server.setAccount("putter", "put-pass");
    fs::create_directories(server.root() / "top");
    std::ofstream(server.root() / "top" / "here.txt") << "here\n";
    server.withholdFinalReply("STOR");
    ASSERT_TRUE(server.start());
    TransferWindowHarness harness;
    PowerUserAsync.Set(true);  // the window takes commands while busy
    TransferWindowController* window =
        OpenAndLogIn("ftp://putter@127.0.0.1:" + std::to_string(server.port()) + "/top/", "put-pass", 1);
    ASSERT_NE(window, nullptr);
    TransferWindow* tw = window->Record();
    const auto stores = [&] {
        int count = 0;
        for (const std::string& line : server.commands()) count += line.rfind("STOR", 0) == 0;
        return count;
    };
    const auto put = [&](const std::string& name) { PutThroughPanel(window, harness.downloads / name); };
    put("first.txt");
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return stores() == 1; })) << TransferWindowHarness::Describe(window);
    put("second.txt");
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return !tw->mAnnex->command_queue.empty(); }))
        << TransferWindowHarness::Describe(window);
    int windows = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<TransferWindowController*>(widget) != nullptr && widget->isVisible()) ++windows;
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(stores(), 1);
    e2e::CloseAllTransferWindows();
    PowerUserAsync.Set(false);
}

// Starts the scripted server with the account "putter" and a folder "top"
// holding here.txt, then opens a window on that folder and its clone
// (Ctrl+Shift+D), both idle there; none when any of it fails.
struct TwoWindows {
    TransferWindowController* first = nullptr;
    TransferWindowController* second = nullptr;
};
TwoWindows OpenWindowAndClone(test_peers::ScriptedFtpServer& server)
{
    server.setAccount("putter", "put-pass");
    fs::create_directories(server.root() / "top");
    std::ofstream(server.root() / "top" / "here.txt") << "here\n";
    if (!server.start()) return {};
    TwoWindows windows;
    windows.first = OpenAndLogIn("ftp://putter@127.0.0.1:" + std::to_string(server.port()) + "/top/", "put-pass", 1);
    if (windows.first == nullptr) return {};
    windows.second = CloneWindow(windows.first, "here.txt");
    return windows.second != nullptr ? windows : TwoWindows{};
}

// A file put from one window shows in the other window on the same folder
// (a clone, Ctrl+Shift+D), without a refresh.
TEST(ScriptedPutTest, EveryWindowOnTheFolderShowsTheUploadedFile)
{
    test_peers::ScriptedFtpServer server;
    TransferWindowHarness harness;
    const auto [first, second] = OpenWindowAndClone(server);
    ASSERT_TRUE(first && second);
    PutThroughPanel(first, harness.downloads / "new.txt");
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return fs::exists(server.root() / "top" / "new.txt"); }));
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(first->Record()));
    EXPECT_TRUE(TransferWindowHarness::RowNames(first).contains("new.txt")) << TransferWindowHarness::Describe(first);
    EXPECT_TRUE(TransferWindowHarness::WaitFor([&] { return TransferWindowHarness::RowNames(second).contains("new.txt"); }))
        << TransferWindowHarness::Describe(second);
    e2e::CloseAllTransferWindows();
}

// The same for a folder: chosen with a click in the put panel's tree (its
// parent folder typed into the path field first), then the panel's Put.
// Done twice, with a second folder, so a window that took one still takes
// the next.
TEST(ScriptedPutTest, EveryWindowOnTheFolderShowsTheUploadedFolder)
{
    test_peers::ScriptedFtpServer server;
    TransferWindowHarness harness;
    const auto [first, second] = OpenWindowAndClone(server);
    ASSERT_TRUE(first && second);
    for (const char* name : {"made folder", "second folder"}) {
        SCOPED_TRACE(name);
        const QString folderName = QString::fromUtf8(name);
        const fs::path local = harness.downloads / name;
        fs::create_directories(local);
        std::ofstream(local / "inside.txt") << "inside\n";
        QTest::mouseClick(first->findChild<QToolButton*>("putButton"), Qt::LeftButton);
        QDialog* panel = nullptr;
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
            for (QDialog* found : first->findChildren<QDialog*>("putPanel"))
                if (found->isVisible()) panel = found;
            return panel != nullptr;
        })) << TransferWindowHarness::Describe(first);
        auto* path = panel->findChild<QLineEdit*>("putPathField");
        path->setFocus();
        path->selectAll();
        QTest::keyClicks(path, QString::fromStdString(harness.downloads.string()));
        QTest::keyClick(path, Qt::Key_Return);
        auto* files = panel->findChild<QTreeView*>("putFileBrowser");
        const QString folderPath = QString::fromStdString(local.string());
        QRect row;
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
            const QModelIndex index = static_cast<QFileSystemModel*>(files->model())->index(folderPath);
            row = index.isValid() ? files->visualRect(index) : QRect();
            return row.isValid() && files->viewport()->rect().contains(row.center());
        }));
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, row.center());
        auto* put = panel->findChild<QPushButton*>("putButton");
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return put->isEnabled(); }));
        QTest::mouseClick(put, Qt::LeftButton);
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return fs::exists(server.root() / "top" / name / "inside.txt"); }))
            << TransferWindowHarness::Describe(first);
        ASSERT_TRUE(TransferWindowHarness::WaitForIdle(first->Record()));
        EXPECT_TRUE(TransferWindowHarness::RowNames(first).contains(folderName)) << TransferWindowHarness::Describe(first);
        EXPECT_TRUE(TransferWindowHarness::WaitFor([&] { return TransferWindowHarness::RowNames(second).contains(folderName); }))
            << TransferWindowHarness::Describe(second);
    }
    TransferWindowHarness::SaveScreenshot(second, "folder-put-in-the-other-window");
    e2e::CloseAllTransferWindows();
}

class ProftpdSendCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }
    void TearDown() override { e2e::CloseAllTransferWindows(); }
    std::string Log() const { return e2e::ReadFile(server.folder() / "commands.log"); }
    // Answers the sheet with the choice and the text.
    void Send(TransferWindowController* window, const char* choice, const char* field, const QString& text)
    {
        ShowSendCommandsSheet(window->Record());
        QDialog* sheet = nullptr;
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
            for (QDialog* found : window->findChildren<QDialog*>("sendCommandsSheet"))
                if (found->isVisible()) sheet = found;
            return sheet != nullptr;
        }));
        sheet->findChild<QRadioButton*>(choice)->setChecked(true);
        if (auto* line = sheet->findChild<QLineEdit*>(field)) line->setText(text);
        if (auto* lines = sheet->findChild<QPlainTextEdit*>(field)) lines->setPlainText(text);
        sheet->findChild<QPushButton*>("sendButton")->click();
    }

    test_peers::ProftpdServer server{{.anonymous = true, .localUser = true}};
    TransferWindowHarness harness;
};

TEST_F(ProftpdSendCommandsTest, EachChoiceReachesTheServer)
{
    std::ofstream(server.userRoot() / "one.txt") << "1\n";
    std::ofstream(server.userRoot() / "two.txt") << "2\n";
    TransferWindowController* window =
        OpenAndLogIn("ftp://" + test_support::EscapedForAddress(server.account().name) + "@127.0.0.1:" +
                         std::to_string(server.port()) + "/",
                     server.account().password, 2);
    ASSERT_NE(window, nullptr);
    TransferWindow* tw = window->Record();

    // Upload permissions 644: SITE UMASK 133, which this server refuses.
    Send(window, "setUploadPermsRadioButton", "uploadPermsTextField", "644");
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return Log().find("SITE UMASK 133") != std::string::npos; }))
        << Log();
    QMessageBox* refusal = TransferWindowHarness::WaitForAlert(window);
    ASSERT_NE(refusal, nullptr) << TransferWindowHarness::Describe(window);
    refusal->accept();
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(tw));

    // "list -al" is the verbose listing's command (the window's own listings
    // use it too), not a raw line.
    const int listings = e2e::CountOccurrences(Log(), "LIST -al");
    const int raw = e2e::CountOccurrences(Log(), "list -al");
    Send(window, "otherRadioButton", "otherTextField", "list -al");
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return e2e::CountOccurrences(Log(), "LIST -al") > listings; })) << Log();
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(tw));
    EXPECT_EQ(e2e::CountOccurrences(Log(), "list -al"), raw);

    // "LISTING" is sent as it stands.
    Send(window, "otherRadioButton", "otherTextField", "LISTING");
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return Log().find("LISTING") != std::string::npos; })) << Log();
    if (QMessageBox* alert = TransferWindowHarness::WaitForAlert(window)) alert->accept();
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(tw));

    // Three lines, one empty: two commands.
    Send(window, "otherRadioButton", "otherTextField", "NOOP\n\nSTAT");
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return Log().find("STAT") != std::string::npos; })) << Log();
    EXPECT_NE(Log().find("NOOP"), std::string::npos);
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(tw));

    // USER asks for a password first; the transcript hides it.
    const std::string secret = "Not-" + server.account().password;
    Send(window, "otherRadioButton", "otherTextField", "USER anonymous");
    QDialog* password = TransferWindowHarness::WaitForSheet(window, "passwordSheet");
    ASSERT_NE(password, nullptr) << TransferWindowHarness::Describe(window);
    EXPECT_EQ(Log().find("USER anonymous"), std::string::npos);
    TransferWindowHarness::AnswerPassword(password, secret);
    // This server refuses a second USER in a session (501), and a batch of
    // raw lines stops at the first refusal, so its PASS line is not reached
    // here; the two lines' order is checked offscreen.
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return Log().find("USER anonymous") != std::string::npos; }))
        << Log();
    if (QMessageBox* alert = TransferWindowHarness::WaitForAlert(window)) alert->accept();
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(tw));
    if (TextWindowRef transcript = GetTranscriptWindow(); transcript && transcript.controller() != nullptr) {
        const std::string shown = transcript.controller()->textView()->toPlainText().toStdString();
        EXPECT_NE(shown.find("USER anonymous"), std::string::npos);
        EXPECT_EQ(shown.find(secret), std::string::npos);
    }
}

}  // namespace
