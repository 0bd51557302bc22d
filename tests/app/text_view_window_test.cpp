// View as Text in real transfer windows on vsftpd and on sshd, and View File
// List on vsftpd, done as a person does them (a click on the row, the menu's
// key), then read from the window the person sees: a window titled with the
// item, on screen, showing the text, that stays after the command has ended
// until the person closes it. Each is done twice, the first window left open.
#include "app/address_arguments.h"
#include "app/ssh_prompt_helper.h"
#include "engine/connect/sftp_engines.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "peers/sshd_server.h"
#include "peers/vsftpd_server.h"
#include "support/engine/window_login.h"
#include "ssh_prompt_receiver.h"
#include "transfer_window_harness.h"
#include "transport/child_exit.h"
#include "ui/transfer/transfer_window_controller.h"

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using e2e::TransferWindowHarness;

namespace {

const QString kNotes = QStringLiteral("notes.txt");
// Line ends of both kinds, and text that is not ASCII.
constexpr const char* kNotesBytes = "first line\r\nzweite Zeile: \xC3\xBC\xC3\xA4\xC3\xB6\nlast line\n";
const QString kNotesShown = QString::fromUtf8("first line\nzweite Zeile: \xC3\xBC\xC3\xA4\xC3\xB6\nlast line\n");

// Opens the address in a transfer window, answers the password sheet when
// one comes, and waits until the idle window lists `name`.
TransferWindowController* OpenListing(const std::string& address, const std::string& password, const QString& name)
{
    if (OpenTransferAddress(address) != 0) return nullptr;
    TransferWindowController* window = TransferWindowHarness::WaitForWindow();
    if (window == nullptr) return nullptr;
    bool answered = password.empty();
    const bool listed = TransferWindowHarness::WaitFor([&] {
        if (!answered) {
            for (QDialog* sheet : window->findChildren<QDialog*>("passwordSheet")) {
                if (!sheet->isVisible()) continue;
                TransferWindowHarness::AnswerPassword(sheet, password);
                answered = true;
            }
        }
        return TransferWindowHarness::RowNames(window).contains(name);
    });
    if (!listed || !TransferWindowHarness::WaitForIdle(window->Record())) return nullptr;
    return window;
}

void ClickRow(TransferWindowController* window, const QString& name)
{
    QTableView& table = window->Table();
    const int row = int(TransferWindowHarness::RowNames(window).indexOf(name));
    const QRect cell = table.visualRect(table.model()->index(row, 0));
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cell.center());
}

// What a view shows: the row clicked first (none: the folder's own
// listing), the key pressed, and the window that comes up for it.
struct View {
    const char* what;
    QString row;
    QKeySequence key;
    std::function<bool(const QString&)> titled;
    std::function<bool(const QString&)> shows;
};

// The text windows on screen whose title and text are the view's.
QList<QWidget*> WindowsOf(const View& view)
{
    QList<QWidget*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* text = widget->findChild<QPlainTextEdit*>();
        if (widget->isVisible() && text != nullptr && view.titled(widget->windowTitle()) &&
            view.shows(text->toPlainText()))
            found.append(widget);
    }
    return found;
}

// Runs the view as a person does, twice, and expects each time a new window
// of the view once the command has ended, the earlier one still on screen;
// then Ctrl+W in each closes it.
void ExpectViewWindowsStayUntilClosed(TransferWindowController* window, const View& view,
                                      const std::string& screenshot)
{
    QList<QPointer<QWidget>> opened;
    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(std::string(view.what) + ", time " + std::to_string(time));
        if (!view.row.isEmpty()) ClickRow(window, view.row);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(&window->Table(), view.key[0].key(), view.key[0].keyboardModifiers());
        QPointer<QWidget> shown;
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
            for (QWidget* candidate : WindowsOf(view))
                if (!opened.contains(candidate)) shown = candidate;
            return shown && window->Record()->ludra_state == WindowState::IDLE;
        })) << "no new window shows the view; " << TransferWindowHarness::Describe(window);
        ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
        opened.append(shown);
        // The command is over: every window stays where the person reads it.
        for (const QPointer<QWidget>& kept : opened)
            EXPECT_TRUE(kept && kept->isVisible()) << "a text window went away before it was closed";
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shown));
    }
    TransferWindowHarness::SaveScreenshot(opened.back(), screenshot);
    for (const QPointer<QWidget>& textWindow : opened) {
        ASSERT_TRUE(textWindow);
        textWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(textWindow));
        QTest::keyClick(textWindow->findChild<QPlainTextEdit*>(), Qt::Key_W, Qt::ControlModifier);
        // Closed, nothing keeps it: it goes.
        EXPECT_TRUE(TransferWindowHarness::WaitFor([&] { return !textWindow; }));
    }
}

const View kViewAsText{"View as Text", kNotes, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T),
                       [](const QString& title) { return title == kNotes; },
                       [](const QString& text) { return text == kNotesShown; }};

class TextViewWindowTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        e2e::CloseAllTransferWindows();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->findChild<QPlainTextEdit*>() != nullptr) widget->close();
    }
    TransferWindowHarness harness;
};

TEST_F(TextViewWindowTest, ViewAsTextAndViewFileListOnVsftpdStayUntilClosed)
{
    test_peers::VsftpdServer server{{.anonymous = false, .localUser = true}};
    fs::create_directories(server.userRoot() / "sub");
    std::ofstream(server.userRoot() / "sub" / "notes.txt", std::ios::binary) << kNotesBytes;
    std::ofstream(server.userRoot() / "sub" / "other.bin", std::ios::binary) << "other\n";
    ASSERT_TRUE(server.start());
    TransferWindowController* window =
        OpenListing("ftp://" + test_support::EscapedForAddress(server.account().name) + "@127.0.0.1:" +
                        std::to_string(server.port()) + "/sub/",
                    server.account().password, kNotes);
    ASSERT_NE(window, nullptr);
    ExpectViewWindowsStayUntilClosed(window, kViewAsText, "view-as-text-ftp");
    // The server's own listing of the folder, in a window named after it.
    const View fileList{"View File List", QString(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L),
                        [](const QString& title) {
                            return title.startsWith("127.0.0.1 -- ") && title.endsWith(" file list");
                        },
                        [](const QString& text) { return text.contains(kNotes) && text.contains("other.bin"); }};
    ExpectViewWindowsStayUntilClosed(window, fileList, "view-file-list-ftp");
}

TEST_F(TextViewWindowTest, ViewAsTextOnSshdStaysUntilClosed)
{
    std::unique_ptr<SSHPromptHelper> receiver = e2e::StartSSHPromptReceiver();
    ASSERT_TRUE(receiver);
    test_peers::SshdServer server;
    fs::create_directories(server.userRoot() / "sub");
    std::ofstream(server.userRoot() / "sub" / "notes.txt", std::ios::binary) << kNotesBytes;
    ASSERT_TRUE(server.start());
    SetSSHOptionsForNewEngines(server.clientOptions());
    TransferWindowController* window = OpenListing("sftp://" + test_support::EscapedForAddress(server.login()) +
                                                       "@127.0.0.1:" + std::to_string(server.port()) + "/sub/",
                                                   "", kNotes);
    ASSERT_NE(window, nullptr);
    ExpectViewWindowsStayUntilClosed(window, kViewAsText, "view-as-text-sftp");
    e2e::CloseAllTransferWindows();
    transport::SetChildExitHandler({});
    SetSSHOptionsForNewEngines({});
}

}  // namespace
