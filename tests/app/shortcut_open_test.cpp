// Shortcuts opened from a shortcut list window on real servers: a folder
// shortcut shows its listing, a file shortcut downloads the file from its
// folder in the same window (one login), a shortcut of unknown kind opens
// the folder or gets the file it names, a folder shortcut to a file gets
// the file, an FTPS shortcut protects its data connections, an SFTP
// shortcut works the same way over ssh, and Alt opens new connection
// windows filled from the shortcuts instead.
#include "app/address_arguments.h"
#include "engine/connect/sftp_engines.h"
#include "engine/connect/ssh_prompts.h"
#include "engine/window/transfer_window.h"
#include "model/protocol.h"
#include "peers/run_tool.h"
#include "peers/sshd_server.h"
#include "peers/proftpd_server.h"
#include "peers/vsftpd_server.h"
#include "prefs/preferences_table.h"
#include "ssh_prompt_receiver.h"
#include "support/engine/window_login.h"
#include "support/test_home.h"
#include "transfer_window_harness.h"
#include "transport/child_exit.h"
#include "ui/connect/connect_sheets.h"
#include "ui/shortcuts/shortcut_list_actions.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"
#include "ui/transfer/sheets.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/transfer/transfer_window_list.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <fstream>

namespace fs = std::filesystem;
using e2e::TranscriptText;
using e2e::TransferWindowHarness;

namespace {

enum class Kind { folder, file, unknown };

ShortcutPtr MakeShortcut(const std::string& name, const std::string& address, Kind kind)
{
    RemoteItemSpecPtr spec = RemoteItemSpec::FromURL(address, Utilities::TextEncodingList(Utilities::encodingUTF8),
                                                     nullptr, {&IProtocol::FTP, &IProtocol::FTPS, &IProtocol::SFTP});
    EXPECT_TRUE(spec) << address;
    if (kind == Kind::file) spec->GetInfoPtr()->SetIsFile(true);
    return boost::make_shared<Shortcut>(name, boost::make_shared<ItemAccessSpec>(spec, SessionOptions()), name);
}

// A list window showing the shortcuts, sorted by name.
class ShownList {
public:
    explicit ShownList(const std::vector<ShortcutPtr>& shortcuts)
    {
        auto list = boost::make_shared<ShortcutCollection>(std::string());
        for (const ShortcutPtr& shortcut : shortcuts) list->Append(shortcut);
        window.populateWithShortcuts(list);
        window.show();
    }
    // Selects the row alone and double-clicks it as the engine's action.
    void Open(uint32_t row)
    {
        window.selectAll(false);
        window.selectItem(row, true);
        ShortcutListActions::doubleClick(window);
    }
    ShortcutListWindowController window;
};

// The window is at rest in the folder whose path ends so.
bool ListedIn(TransferWindow* tw, const std::string& ending)
{
    return TransferWindowHarness::WaitFor(
               [&] { return std::string(tw->work_dir).ends_with(ending) && tw->file_list_valid; }) &&
           TransferWindowHarness::WaitForIdle(tw);
}

// Downloads into `folder`, answering the folder question the test home
// (no download folder set) asks the first time.
::testing::AssertionResult Downloaded(TransferWindowController* window, const fs::path& folder,
                                      const fs::path& original)
{
    const fs::path file = folder / original.filename();
    TransferWindowHarness::WaitFor([&] {
        QDialog* sheet = OpenSheetOf(window);
        return fs::exists(file) || (sheet != nullptr && sheet->objectName() == "chooseFolderSheet");
    });
    if (QDialog* chooser = OpenSheetOf(window); chooser != nullptr && chooser->objectName() == "chooseFolderSheet")
        TransferWindowHarness::ChooseFolder(chooser, folder);
    if (!TransferWindowHarness::WaitFor([&] { return fs::exists(file); }) ||
        !TransferWindowHarness::WaitForIdle(window->Record()))
        return ::testing::AssertionFailure() << "no " << file << ": " << TransferWindowHarness::Describe(window);
    if (e2e::ReadFile(file) != e2e::ReadFile(original))
        return ::testing::AssertionFailure() << file << " differs from the server's copy";
    return ::testing::AssertionSuccess();
}

// Opens the folder shortcut "A folder" and then the file shortcut "B file"
// in it (`file` is the server's copy): the listing shows the file, which
// downloads equal to the server's copy, in the same window.
void ExpectListingThenDownloadInOneWindow(const std::string& folderAddress, const fs::path& file,
                                          const fs::path& downloads, const std::string& screenshot)
{
    const std::string name = file.filename().string();
    ShownList shown({MakeShortcut("A folder", folderAddress, Kind::folder),
                     MakeShortcut("B file", folderAddress + name, Kind::file)});

    shown.Open(0);
    TransferWindowController* window = TransferWindowHarness::WaitForWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(ListedIn(window->Record(), "/sub")) << TransferWindowHarness::Describe(window);
    EXPECT_TRUE(TransferWindowHarness::RowNames(window).contains(QString::fromStdString(name)));
    if (!screenshot.empty()) TransferWindowHarness::SaveScreenshot(window, screenshot);

    shown.Open(1);
    EXPECT_TRUE(Downloaded(window, downloads, file));
    EXPECT_EQ(TransferWindowHarness::WaitForWindow(1), window) << "the same server's window is reused";
}

class ShortcutOpenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallConnectWindows();
        fs::create_directories(server.userRoot() / "sub" / "inner");
        fs::create_directories(server.userRoot() / "sub" / "x");
        std::ofstream(server.userRoot() / "sub" / "a.txt") << "alpha, the shortcut's file\n";
        std::ofstream(server.userRoot() / "sub" / "x" / "inside.txt") << "in x\n";
        e2e::WriteRandomFile(server.userRoot() / "sub" / "y.bin", 70000, 3);
        ASSERT_TRUE(server.start());
    }
    void TearDown() override { e2e::CloseAllTransferWindows(); }

    std::string Address(const std::string& path) const
    {
        return "ftp://" + test_support::EscapedForAddress(server.account().name) + ":" +
               test_support::EscapedForAddress(server.account().password) + "@127.0.0.1:" +
               std::to_string(server.port()) + path;
    }
    std::string Log() const { return e2e::ReadFile(server.folder() / "vsftpd.log"); }

    test_peers::VsftpdServer server{{.anonymous = false, .localUser = true}};
    TransferWindowHarness harness;
};

TEST_F(ShortcutOpenTest, AFolderShortcutListsAndAFileShortcutDownloadsInTheSameWindow)
{
    ExpectListingThenDownloadInOneWindow(Address("/sub/"), server.userRoot() / "sub" / "a.txt", harness.downloads,
                                         "shortcut-opened");
    EXPECT_EQ(e2e::CountOccurrences(Log(), "OK LOGIN"), 1) << Log();
}

TEST_F(ShortcutOpenTest, AShortcutOfUnknownKindOpensTheFolderOrGetsTheFile)
{
    ShownList shown({MakeShortcut("A x", Address("/sub/x"), Kind::unknown),
                     MakeShortcut("B y.bin", Address("/sub/y.bin"), Kind::unknown)});

    shown.Open(0);
    TransferWindowController* window = TransferWindowHarness::WaitForWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(ListedIn(window->Record(), "/sub/x")) << TransferWindowHarness::Describe(window);
    EXPECT_TRUE(TransferWindowHarness::RowNames(window).contains("inside.txt"));

    shown.Open(1);
    EXPECT_TRUE(Downloaded(window, harness.downloads, server.userRoot() / "sub" / "y.bin"));
    EXPECT_FALSE(fs::exists(harness.downloads / "x"));
}

// A folder shortcut whose address names a file (the server refuses to
// enter it) gets the file as a shortcut of unknown kind would; one whose
// folder is missing still hears that the folder is not there.
TEST_F(ShortcutOpenTest, AFolderShortcutToAFileGetsItAndAMissingFolderIsNotFound)
{
    ShownList shown({MakeShortcut("A file", Address("/sub/a.txt/"), Kind::folder),
                     MakeShortcut("B missing", Address("/sub/nothere/"), Kind::folder)});

    shown.Open(0);
    TransferWindowController* window = TransferWindowHarness::WaitForWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(Downloaded(window, harness.downloads, server.userRoot() / "sub" / "a.txt")) << Log();
    EXPECT_EQ(e2e::CountOccurrences(Log(), "\"SIZE sub/a.txt\""), 1) << Log();
    EXPECT_EQ(e2e::CountOccurrences(Log(), "\"RETR a.txt\""), 1) << Log();

    shown.Open(1);
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
        for (QMessageBox* box : window->findChildren<QMessageBox*>())
            if (box->isVisible()) alert = box;
        return alert != nullptr;
    })) << TransferWindowHarness::Describe(window);
    // The server's "no such item" for the folder, with its own reply.
    const QString said = alert->text() + " " + alert->informativeText();
    EXPECT_TRUE(said.contains("folder \"sub/nothere/\"") && said.contains("could not be found on the server") &&
                said.contains("Failed to change directory."))
        << said.toStdString();
    alert->accept();
    EXPECT_EQ(e2e::CountOccurrences(Log(), "RETR nothere"), 0) << Log();
    EXPECT_FALSE(fs::exists(harness.downloads / "nothere"));
}

// The alert on the window once it is up, its message and explanation;
// empty when none came.
QString AlertText(TransferWindowController* window)
{
    QMessageBox* alert = TransferWindowHarness::WaitForAlert(window);
    if (alert == nullptr) return QString();
    const QString said = alert->text() + " " + alert->informativeText();
    QTest::keyClick(alert, Qt::Key_Return);
    return said;
}

// An address opened as a folder, as the command line opens it, that names
// a file: the folder is not there, and nothing is downloaded. (Only a
// folder shortcut takes a file for its folder.)
TEST_F(ShortcutOpenTest, AnAddressOpenedAsAFolderThatNamesAFileIsNotFoundAndGetsNothing)
{
    ASSERT_EQ(OpenTransferAddress(Address("/sub/a.txt/")), 0);
    TransferWindowController* window = TransferWindowHarness::WaitForWindow();
    ASSERT_NE(window, nullptr);
    const QString said = AlertText(window);
    EXPECT_TRUE(said.contains("could not be found on the server")) << said.toStdString();
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record())) << TransferWindowHarness::Describe(window);
    EXPECT_EQ(e2e::CountOccurrences(Log(), "\"RETR "), 0) << Log();
    EXPECT_EQ(e2e::CountOccurrences(Log(), "\"SIZE "), 0) << Log();
    EXPECT_FALSE(fs::exists(harness.downloads / "a.txt"));
}

// A folder shortcut to a file opened in a window whose listing left the
// server in ASCII type, on proftpd, which refuses SIZE in that type: the
// size is asked in binary type and the file is downloaded.
TEST(ShortcutOpenProftpdTest, AFolderShortcutToAFileGetsItAfterAListingInASCIIType)
{
    InstallConnectWindows();
    test_peers::ProftpdServer server({.anonymous = false, .localUser = true});
    fs::create_directories(server.userRoot() / "sub");
    std::ofstream(server.userRoot() / "sub" / "a.txt") << "alpha, the shortcut's file\n";
    ASSERT_TRUE(server.start());
    TransferWindowHarness harness;
    const std::string base = "ftp://" + test_support::EscapedForAddress(server.account().name) + ":" +
                             test_support::EscapedForAddress(server.account().password) + "@127.0.0.1:" +
                             std::to_string(server.port());
    ShownList shown({MakeShortcut("A folder", base + "/sub/", Kind::folder),
                     MakeShortcut("B file", base + "/sub/a.txt/", Kind::folder)});
    shown.Open(0);
    TransferWindowController* window = TransferWindowHarness::WaitForWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(ListedIn(window->Record(), "/sub")) << TransferWindowHarness::Describe(window);

    shown.Open(1);
    EXPECT_TRUE(Downloaded(window, harness.downloads, server.userRoot() / "sub" / "a.txt")) << TranscriptText();
    e2e::CloseAllTransferWindows();
}

// The user information of a shortcut's address: neither "user:@" nor
// "user@" gives a password, so (with none in the keyring) the password is
// asked before anything is sent, as for a typed address; an empty PASS is
// never sent.
TEST_F(ShortcutOpenTest, AShortcutWithoutPasswordAsksFirst)
{
    const std::string user = test_support::EscapedForAddress(server.account().name);
    const std::string hostAndPath = "@127.0.0.1:" + std::to_string(server.port()) + "/sub/";
    ShownList shown({MakeShortcut("A none", "ftp://" + user + ":" + hostAndPath, Kind::folder),
                     MakeShortcut("B empty", "ftp://" + user + hostAndPath, Kind::folder)});

    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        shown.Open(row);
        TransferWindowController* window = TransferWindowHarness::WaitForWindow();
        ASSERT_NE(window, nullptr);
        QDialog* sheet = TransferWindowHarness::WaitForSheet(window, "passwordSheet");
        ASSERT_NE(sheet, nullptr) << TransferWindowHarness::Describe(window);
        EXPECT_EQ(e2e::CountOccurrences(Log(), "FAIL LOGIN"), 0) << Log();
        TransferWindowHarness::AnswerPassword(sheet, server.account().password);
        ASSERT_TRUE(ListedIn(window->Record(), "/sub")) << TransferWindowHarness::Describe(window);
        EXPECT_EQ(e2e::CountOccurrences(Log(), "OK LOGIN"), row + 1) << Log();
        if (row == 1) TransferWindowHarness::SaveScreenshot(window, "shortcut-empty-password-asked");
        e2e::CloseAllTransferWindows();
    }
}

// Holds Alt while alive: on an X display through XTest (the engine asks
// the display which keys are down), and in the events the test sends; the
// release goes to `widget`, which leaves no modifier behind.
class HeldAlt {
public:
    explicit HeldAlt(QWidget* widget) : mWidget(widget) { Press("down"); }
    ~HeldAlt()
    {
        Press("up");
        QTest::keyRelease(mWidget, Qt::Key_Alt, Qt::NoModifier);
    }

private:
    static void Press(const char* how)
    {
        if (QGuiApplication::platformName() != "xcb") return;
        const test_peers::ToolResult result =
            test_peers::RunTool({"/usr/bin/python3", LUDRA_X11_SUPPORT, "key", "Alt_L", how});
        EXPECT_EQ(result.status, 0) << test_peers::Describe(result);
    }
    QWidget* mWidget;
};

TEST_F(ShortcutOpenTest, AltDoubleClickOnTwoRowsOpensTwoNewConnectionWindows)
{
    ShownList shown({MakeShortcut("A folder", Address("/sub/"), Kind::folder),
                     MakeShortcut("B file", Address("/sub/a.txt"), Kind::file)});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
    ShortcutTableView* table = shown.window.shortcutsTableView();
    auto center = [table](int row) { return table->visualRect(table->model()->index(row, 0)).center(); };
    // A click on the first row, then a double-click with Shift on the
    // second: both rows stay selected through the double-click.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, center(0));
    {
        HeldAlt alt(table);
        const Qt::KeyboardModifiers held = Qt::ShiftModifier | Qt::AltModifier;
        QTest::mouseClick(table->viewport(), Qt::LeftButton, held, center(1));
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, held, center(1));
    }
    std::vector<TransferWindowController*> opened;
    const QRegularExpression title("^New Connection \\d+(\\[\\*\\])?$");
    EXPECT_FALSE(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier));
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
        opened.clear();
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<TransferWindowController*>(widget);
            if (window == nullptr || !window->isVisible() || !title.match(window->windowTitle()).hasMatch()) continue;
            if (QDialog* sheet = OpenSheetOf(window); sheet != nullptr && sheet->objectName() == "connectWindowSheet")
                opened.push_back(window);
        }
        return opened.size() == 2;
    })) << [] {
        std::string shown;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                shown += widget->metaObject()->className() + std::string(" \"") + widget->windowTitle().toStdString() +
                         "\" sheet " + (OpenSheetOf(widget) ? OpenSheetOf(widget)->objectName().toStdString() : "-") +
                         "\n";
        return shown;
    }();
    EXPECT_NE(opened[0]->windowTitle(), opened[1]->windowTitle());
    EXPECT_EQ(e2e::CountOccurrences(Log(), "OK LOGIN"), 0) << "nothing connects before the sheet is answered";
    // Cancel closes each new window.
    for (TransferWindowController* window : opened) OpenSheetOf(window)->reject();
    EXPECT_TRUE(TransferWindowHarness::WaitFor([] { return TransferWindowsInOrder().empty(); }));
}

TEST(ShortcutOpenFTPSTest, AnFTPSShortcutProtectsItsDataConnections)
{
    InstallConnectWindows();
    test_peers::VsftpdServer server({.anonymous = false, .localUser = true,
                                     .security = test_peers::FtpSecurity::explicitTls});
    fs::create_directories(server.userRoot() / "sub");
    std::ofstream(server.userRoot() / "sub" / "secret.txt") << "over TLS\n";
    server.set("ssl_ciphers", "HIGH");
    ASSERT_TRUE(server.start());
    TransferWindowHarness harness;
    const std::string address = "ftps://" + test_support::EscapedForAddress(server.account().name) + ":" +
                                test_support::EscapedForAddress(server.account().password) + "@127.0.0.1:" +
                                std::to_string(server.port()) + "/sub/";
    ShownList shown({MakeShortcut("Secure", address, Kind::folder)});

    shown.Open(0);
    TransferWindowController* window = TransferWindowHarness::WaitForWindow();
    ASSERT_NE(window, nullptr);
    // The self-signed certificate is asked about once.
    QDialog* sheet = TransferWindowHarness::WaitForSheet(window, "certificateSheet");
    ASSERT_NE(sheet, nullptr) << TransferWindowHarness::Describe(window);
    TransferWindowHarness::PressButton(sheet, "continueButton");
    ASSERT_TRUE(ListedIn(window->Record(), "/sub")) << TransferWindowHarness::Describe(window);
    EXPECT_TRUE(TransferWindowHarness::RowNames(window).contains("secret.txt"));
    EXPECT_NE(TranscriptText().find("PROT P"), std::string::npos) << TranscriptText();
    EXPECT_GE(e2e::CountOccurrences(e2e::ReadFile(server.folder() / "vsftpd.log"), "\"PROT P\""), 1) << "the server saw it";
    e2e::CloseAllTransferWindows();
}

class ShortcutOpenSFTPTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        receiver = e2e::StartSSHPromptReceiver();
        ASSERT_TRUE(receiver);
        fs::create_directories(server.userRoot() / "sub");
        e2e::WriteRandomFile(server.userRoot() / "sub" / "data.bin", 120000, 9);
        ASSERT_TRUE(server.start());
        // ssh reads no configuration and logs in with the server's user key.
        SetSSHOptionsForNewEngines({"-F", "none", "-o", "UserKnownHostsFile=" + server.knownHostsFile().string(),
                                    "-o", "GlobalKnownHostsFile=/dev/null", "-o", "ConnectTimeout=10", "-i",
                                    server.userKeyFile().string(), "-o", "IdentitiesOnly=yes", "-o",
                                    "PreferredAuthentications=publickey"});
    }
    void TearDown() override
    {
        e2e::CloseAllTransferWindows();
        TransferWindowHarness::WaitFor([] { return false; }, std::chrono::milliseconds(100));
        e2e::StopSSHPromptReceiver(receiver);
    }
    std::string Address(const std::string& path) const
    {
        return "sftp://" + test_support::EscapedForAddress(server.login()) + "@127.0.0.1:" +
               std::to_string(server.port()) + path;
    }

    std::unique_ptr<SSHPromptHelper> receiver;
    test_peers::SshdServer server;
    TransferWindowHarness harness;
};

TEST_F(ShortcutOpenSFTPTest, AFolderShortcutListsAndAFileShortcutDownloadsInTheSameWindow)
{
    ExpectListingThenDownloadInOneWindow(Address("/sub/"), server.userRoot() / "sub" / "data.bin", harness.downloads,
                                         "");
}

}  // namespace
