// The mirror window on real servers: a fixture tree mirrored up and down
// through the window's Mirror button against vsftpd and sshd, deleting
// strays after the warning is accepted; checked with diff -r. The window's
// screenshots as a person sees them.
#include "app/address_arguments.h"
#include "app/ssh_prompt_helper.h"
#include "engine/connect/sftp_engines.h"
#include "engine/documents/mirror_document.h"
#include "engine/window/transfer_window.h"
#include "peers/proftpd_server.h"
#include "peers/sshd_server.h"
#include "peers/vsftpd_server.h"
#include "prefs/preferences_table.h"
#include "ssh_prompt_receiver.h"
#include "support/engine/window_login.h"
#include "support/engine/location_for_address.h"
#include "support/test_home.h"
#include "transfer_window_harness.h"
#include "transport/child_exit.h"
#include "ui/mirror/mirror_window_controller.h"
#include "ui/mirror/mirror_windows.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/transfer/window_lifecycle.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QUrl>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <vector>

namespace fs = std::filesystem;
using e2e::TransferWindowHarness;
using test_support::MakeScratchFolder;

namespace {

ItemAccessSpecConstPtr Location(const std::string& url) { return test_support::LocationForAddress(url); }

// The files under the folder, by relative path, with their bytes; folders
// as empty entries ending in "/". The mirror may be removing items while
// this looks, so nothing here asks the file system about a path again.
std::map<std::string, std::string> Tree(const fs::path& root)
{
    std::map<std::string, std::string> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        const std::string relative = it->path().lexically_relative(root).string();
        std::error_code typeError;
        if (it->is_directory(typeError)) files[relative + "/"] = "";
        else files[relative] = e2e::ReadFile(it->path());
    }
    return files;
}

void WriteFixture(const fs::path& root)
{
    fs::create_directories(root / "docs" / "deep");
    fs::create_directories(root / "empty");
    std::ofstream(root / "index.html") << "<h1>home</h1>\n";
    std::ofstream(root / "docs" / "a.txt") << "alpha\n";
    std::ofstream(root / "docs" / "deep" / "b.txt") << "beta\n";
    e2e::WriteRandomFile(root / "docs" / "data.bin", 300000, 7);
}

int DiffR(const fs::path& a, const fs::path& b)
{
    return std::system(("diff -r '" + a.string() + "' '" + b.string() + "'").c_str());
}

class MirrorWindowOnServers : public ::testing::Test {
protected:
    void TearDown() override
    {
        SharedMirrorWindowController().hide();
        e2e::CloseAllTransferWindows();
    }
    // Seeds the window with the folder and the location, as the user sets
    // them, and presses Mirror; with deleteStrays, through the check box and
    // its warning. The screenshot shows the warning, else the window.
    void PressMirror(const fs::path& folder, const std::string& address, bool upload, bool deleteStrays,
                     const char* screenshot = nullptr)
    {
        MirrorWindowController& window = SharedMirrorWindowController();
        window.seedWithFolder(Utilities::FileRef(folder.string(), true), Location(address), upload, false);
        window.showWindow();
        if (deleteStrays) {
            window.deleteStrayItemsCheckbox()->click();
            QMessageBox* alert = nullptr;
            ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return (alert = window.findChild<QMessageBox*>()) && alert->isVisible(); }));
            if (screenshot != nullptr) TransferWindowHarness::SaveScreenshot(&window, screenshot);
            for (QAbstractButton* button : alert->buttons())
                if (button->text() == "Delete") button->click();
            ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return window.findChild<QMessageBox*>() == nullptr; }));
            ASSERT_TRUE(window.deleteStrays());
        }
        if (screenshot != nullptr && !deleteStrays) TransferWindowHarness::SaveScreenshot(&window, screenshot);
        ASSERT_TRUE(window.mirrorButton()->isEnabled());
        window.mirrorButton()->click();
    }
    // Waits until the destination holds what is expected and the window
    // that ran the mirror is at rest.
    void WaitForMirror(const fs::path& expected, const fs::path& destination)
    {
        const auto want = Tree(expected);
        const bool same = TransferWindowHarness::WaitFor([&] { return Tree(destination) == want; },
                                                         std::chrono::seconds(90));
        TransferWindowController* window = TransferWindowHarness::WaitForWindow();
        ASSERT_TRUE(same) << (window ? TransferWindowHarness::Describe(window) : "no transfer window");
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record())) << TransferWindowHarness::Describe(window);
        EXPECT_EQ(DiffR(expected, destination), 0);
    }
};

TEST_F(MirrorWindowOnServers, VsftpdUpDownAndStrays)
{
    test_peers::VsftpdServer server({.anonymous = false, .localUser = true});
    fs::create_directories(server.userRoot() / "site");
    ASSERT_TRUE(server.start());
    TransferWindowHarness harness;
    const std::string address = "ftp://" + test_support::EscapedForAddress(server.account().name) + ":" +
                                test_support::EscapedForAddress(server.account().password) + "@127.0.0.1:" +
                                std::to_string(server.port()) + "/site/";
    const fs::path local = MakeScratchFolder("local");
    WriteFixture(local);

    // Up: the server's empty folder becomes the local tree, with two items
    // more that the server's account then owns.
    std::ofstream(local / "stray.txt") << "not in the source for long\n";
    fs::create_directories(local / "stray-folder");
    std::ofstream(local / "stray-folder" / "c.txt") << "gamma\n";
    {
        SCOPED_TRACE("up");
        PressMirror(local, address, true, false, "mirror-local");
        WaitForMirror(local, server.userRoot() / "site");
    }

    // Up again once they are gone here: only the strays go on the server.
    fs::remove_all(local / "stray-folder");
    fs::remove(local / "stray.txt");
    {
        SCOPED_TRACE("up, deleting strays");
        PressMirror(local, address, true, true, "mirror-delete-warning");
        WaitForMirror(local, server.userRoot() / "site");
    }

    // Down: an empty local folder becomes the server's tree.
    const fs::path down = MakeScratchFolder("down");
    SCOPED_TRACE("down");
    PressMirror(down, address, false, false);
    WaitForMirror(server.userRoot() / "site", down);

    // The connected window is offered in the pop-up, without its password.
    MirrorWindowController& window = SharedMirrorWindowController();
    window.clearRightRemoteTab();
    window.populateRemotePopUpButton(window.rightRemotePopUpButton(), false);
    const QList<QAction*> items = window.rightRemotePopUpButton()->menu()->actions();
    ASSERT_FALSE(items.isEmpty());
    ASSERT_TRUE(items[0]->isEnabled()) << items[0]->text().toStdString();
    EXPECT_FALSE(items[0]->data().toString().contains(QString::fromStdString(server.account().password)));
    items[0]->trigger();
    ASSERT_TRUE(window.rightAccessSpec());
    EXPECT_EQ(window.rightRemoteHostTextField()->text(), "127.0.0.1");
}

std::string AddressOn(const test_peers::FtpPeerServer& server, const std::string& path)
{
    return "ftp://" + test_support::EscapedForAddress(server.account().name) + ":" +
           test_support::EscapedForAddress(server.account().password) + "@127.0.0.1:" +
           std::to_string(server.port()) + path;
}

// A folder typed into a side's path field is the folder mirrored; the host
// and user fields are shown, not typed into.
TEST_F(MirrorWindowOnServers, ATypedFolderIsTheOneMirrored)
{
    test_peers::VsftpdServer server({.anonymous = false, .localUser = true});
    WriteFixture(server.userRoot() / "site" / "mirror-src");
    std::ofstream(server.userRoot() / "site" / "outside.txt") << "not mirrored\n";
    ASSERT_TRUE(server.start());
    TransferWindowHarness harness;
    const fs::path down = MakeScratchFolder("typed-down");
    const fs::path typedLocal = MakeScratchFolder("typed-local");
    MirrorWindowController& window = SharedMirrorWindowController();
    window.seedWithFolder(Utilities::FileRef(typedLocal.string(), true), Location(AddressOn(server, "/site/")),
                          false, false);
    window.showWindow();
    for (QLineEdit* field : {window.rightRemoteHostTextField(), window.rightRemoteUserTextField()})
        EXPECT_TRUE(field->isReadOnly() && !field->hasFrame()) << field->objectName().toStdString();

    // The local folder typed over; the server's folder one deeper, typed at
    // the end of the path shown.
    QLineEdit* local = window.leftLocalPathTextField();
    local->setFocus();
    local->selectAll();
    QTest::keyClicks(local, QString::fromStdString(down.string()));
    QLineEdit* remote = window.rightRemotePathTextField();
    remote->setFocus();
    QTest::keyClick(remote, Qt::Key_End);
    QTest::keyClicks(remote, remote->text().endsWith('/') ? "mirror-src/" : "/mirror-src/");
    QTest::mouseClick(window.mirrorButton(), Qt::LeftButton);
    WaitForMirror(server.userRoot() / "site" / "mirror-src", down);
    EXPECT_EQ(window.leftLocalPathTextField()->text().toStdString(), window.leftFolder()->GetPath());
    EXPECT_TRUE(fs::is_empty(typedLocal));
}

// Two remote sides: the left location's tree goes to the right one through
// the two servers' own data connection.
TEST_F(MirrorWindowOnServers, BetweenTwoServersAndBetweenTwoFoldersOfOne)
{
    test_peers::VsftpdServer source({.anonymous = false, .localUser = true});
    test_peers::ProftpdServer destination{{.anonymous = false, .localUser = true}};
    WriteFixture(source.userRoot() / "site");
    fs::create_directories(destination.userRoot() / "copy");
    fs::create_directories(source.userRoot() / "again");
    ASSERT_TRUE(source.start());
    ASSERT_TRUE(destination.start());
    TransferWindowHarness harness;
    MirrorWindowController& window = SharedMirrorWindowController();

    window.seedWithLeftAccessSpec(Location(AddressOn(source, "/site/")), Location(AddressOn(destination, "/copy/")),
                                  true, false);
    window.showWindow();
    TransferWindowHarness::SaveScreenshot(&window, "mirror-remote");
    ASSERT_TRUE(window.mirrorButton()->isEnabled());
    window.mirrorButton()->click();
    const auto want = Tree(source.userRoot() / "site");
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return Tree(destination.userRoot() / "copy") == want; },
                                               std::chrono::seconds(90)));
    EXPECT_EQ(DiffR(source.userRoot() / "site", destination.userRoot() / "copy"), 0);
    e2e::CloseAllTransferWindows();

    // Right to left between two folders of one server: the pair runs in two
    // windows.
    window.seedWithLeftAccessSpec(Location(AddressOn(source, "/again/")), Location(AddressOn(source, "/site/")),
                                  false, false);
    window.mirrorButton()->click();
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return Tree(source.userRoot() / "again") == want; },
                                               std::chrono::seconds(90)));
    EXPECT_EQ(DiffR(source.userRoot() / "site", source.userRoot() / "again"), 0);
}

// A transfer window on the address, logged in with the password the
// address holds, once it lists the row.
TransferWindowController* OpenListing(const std::string& address, const QString& row)
{
    if (OpenTransferAddress(address) != 0) return nullptr;
    TransferWindowController* window = TransferWindowHarness::WaitForWindow();
    if (window == nullptr ||
        !TransferWindowHarness::WaitFor([&] { return TransferWindowHarness::RowNames(window).contains(row); }) ||
        !TransferWindowHarness::WaitForIdle(window->Record()))
        return nullptr;
    return window;
}

std::vector<TransferWindowController*> VisibleTransferWindowList()
{
    std::vector<TransferWindowController*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<TransferWindowController*>(widget); window && window->isVisible())
            windows.push_back(window);
    return windows;
}

int VisibleTransferWindows() { return int(VisibleTransferWindowList().size()); }

// Presses the keys in the window's file list, as a person does with the
// window in front.
void PressInList(TransferWindowController* window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(&window->Table(), key, modifiers);
}

void DoubleClickRow(TransferWindowController* window, const QString& name)
{
    QTableView& table = window->Table();
    const int row = int(TransferWindowHarness::RowNames(window).indexOf(name));
    ASSERT_GE(row, 0) << name.toStdString();
    const QPoint at = table.visualRect(table.model()->index(row, 0)).center();
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, at);
}

// A folder dragged from the file manager onto the window's local side.
void DropLocalFolder(MirrorWindowController& window, const fs::path& folder)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.string()))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.leftLocalView(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.leftLocalView(), &drop);
}

// Mirror… chosen again from another folder of the same transfer window,
// while the mirror window is open after a mirror from the first folder,
// shows the folder it was chosen from.
TEST_F(MirrorWindowOnServers, MirrorChosenFromAnotherFolderShowsThatFolder)
{
    test_peers::VsftpdServer server({.anonymous = false, .localUser = true});
    WriteFixture(server.userRoot() / "site" / "mirror-src");
    fs::create_directories(server.userRoot() / "site" / "mirror-dst");
    std::ofstream(server.userRoot() / "site" / "mirror-dst" / "other.txt") << "other\n";
    ASSERT_TRUE(server.start());
    TransferWindowHarness harness;
    InstallMirrorWindow();
    const fs::path site = server.userRoot() / "site";
    TransferWindowController* window = OpenListing(AddressOn(server, "/site/mirror-src/"), "docs");
    ASSERT_NE(window, nullptr);
    MirrorWindowController& mirror = SharedMirrorWindowController();

    ASSERT_NO_FATAL_FAILURE(PressInList(window, Qt::Key_M, Qt::ControlModifier));
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return mirror.isVisible(); }));
    EXPECT_EQ(mirror.rightRemotePathTextField()->text().toStdString(), (site / "mirror-src").string() + "/");
    const fs::path down = MakeScratchFolder("mirrored-src");
    DropLocalFolder(mirror, down);
    QTest::mouseClick(mirror.mirrorRightToLeftButton(), Qt::LeftButton);
    QTest::mouseClick(mirror.mirrorButton(), Qt::LeftButton);
    WaitForMirror(site / "mirror-src", down);

    ASSERT_NO_FATAL_FAILURE(PressInList(window, Qt::Key_Up, Qt::ControlModifier));
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return TransferWindowHarness::RowNames(window).contains("mirror-dst"); }));
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    ASSERT_NO_FATAL_FAILURE(DoubleClickRow(window, "mirror-dst"));
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return TransferWindowHarness::RowNames(window).contains("other.txt"); }));
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    ASSERT_TRUE(mirror.isVisible());
    ASSERT_NO_FATAL_FAILURE(PressInList(window, Qt::Key_M, Qt::ControlModifier));
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return mirror.isActiveWindow(); }));
    TransferWindowHarness::SaveScreenshot(&mirror, "mirror-from-another-folder");
    EXPECT_EQ(mirror.rightRemotePathTextField()->text().toStdString(), (site / "mirror-dst").string() + "/");
    ASSERT_TRUE(mirror.rightAccessSpec());
    EXPECT_EQ(mirror.rightAccessSpec()->GetRemoteItemSpec()->GetPath(), (site / "mirror-dst").string() + "/");
    EXPECT_FALSE(mirror.leftFolder().has_value()) << "the folder of the first mirror is not kept";
}

// One server named two ways by a document (relative to the login folder on
// 127.0.0.1, by absolute paths on localhost). Mirror is offered at first,
// as the addresses do not tell; pressed, the windows refuse the mirror once
// the server has named the folders, and nothing is written. Back at the
// front, the mirror window no longer offers Mirror or Save for one folder
// or one inside the other, nor does Return start it; two folders apart
// stay offered.
TEST_F(MirrorWindowOnServers, OneFolderNamedByItsAbsolutePathIsNotMirroredIntoItself)
{
    test_peers::VsftpdServer server({.anonymous = false, .localUser = true});
    fs::create_directories(server.userRoot() / "sub" / "inner");
    fs::create_directories(server.userRoot() / "other");
    std::ofstream(server.userRoot() / "sub" / "page.txt") << "page\n";
    ASSERT_TRUE(server.start());
    TransferWindowHarness harness;
    InstallMirrorWindow();
    const std::string absolute = "ftp://" + test_support::EscapedForAddress(server.account().name) + ":" +
                                 test_support::EscapedForAddress(server.account().password) + "@localhost:" +
                                 std::to_string(server.port()) + "/" + server.userRoot().string();
    MirrorWindowController& mirror = SharedMirrorWindowController();
    const auto open = [&](const std::string& folder) {
        const fs::path document = MakeScratchFolder("documents") / "sides.ludraMirror";
        std::ofstream(document, std::ios::binary)
            << "URL " << AddressOn(server, "/sub/") << "\rURL2 " << absolute << folder << "\rUPLOAD\r";
        ASSERT_EQ(open_mirror_document(document), 0);
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return mirror.isVisible() && mirror.rightAccessSpec(); }));
        mirror.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&mirror));
    };
    // The window learns the addresses of "localhost" in the background.
    const auto offers = [&](bool offered) {
        return TransferWindowHarness::WaitFor([&] { return mirror.mirrorButton()->isEnabled() == offered; },
                                              std::chrono::seconds(10)) &&
               mirror.saveButton()->isEnabled() == offered;
    };

    ASSERT_NO_FATAL_FAILURE(open("/sub/inner/"));
    ASSERT_TRUE(offers(true));
    QTest::mouseClick(mirror.mirrorButton(), Qt::LeftButton);
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return VisibleTransferWindows() == 2; }));
    for (TransferWindowController* window : VisibleTransferWindowList()) {
        EXPECT_TRUE(TransferWindowHarness::WaitForIdle(window->Record())) << TransferWindowHarness::Describe(window);
    }
    EXPECT_TRUE(fs::is_empty(server.userRoot() / "sub" / "inner"));
    // The person comes back to the mirror window to press Mirror again.
    mirror.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mirror));
    EXPECT_TRUE(offers(false));

    const struct {
        const char* folder;
        bool offered;
    } cases[] = {{"/sub/inner/", false}, {"/sub/", false}, {"/other/", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        ASSERT_NO_FATAL_FAILURE(open(c.folder));
        EXPECT_TRUE(offers(c.offered));
        if (c.offered) continue;
        // A mirror would be given to the windows at once, in this call.
        QTest::keyClick(mirror.focusWidget() ? mirror.focusWidget() : &mirror, Qt::Key_Return);
        for (TransferWindowController* window : VisibleTransferWindowList())
            EXPECT_EQ(window->Record()->partner, nullptr) << "Return started a mirror";
        EXPECT_TRUE(fs::is_empty(server.userRoot() / "sub" / "inner"));
    }
}

class MirrorWindowOnSshd : public MirrorWindowOnServers {
protected:
    void SetUp() override
    {
        receiver = e2e::StartSSHPromptReceiver();
        ASSERT_TRUE(receiver);
    }
    void TearDown() override
    {
        MirrorWindowOnServers::TearDown();
        TransferWindowHarness::WaitFor([] { return false; }, std::chrono::milliseconds(100));
        transport::SetChildExitHandler({});
        SetSSHOptionsForNewEngines({});
        receiver.reset();
    }
    std::unique_ptr<SSHPromptHelper> receiver;
};

TEST_F(MirrorWindowOnSshd, UpAndDown)
{
    test_peers::SshdServer server;
    fs::create_directories(server.userRoot() / "site");
    ASSERT_TRUE(server.start());
    TransferWindowHarness harness;
    // The user key logs in; the host key is checked against the server's.
    SetSSHOptionsForNewEngines(server.clientOptions());
    const std::string address = "sftp://" + test_support::EscapedForAddress(server.login()) + "@127.0.0.1:" +
                                std::to_string(server.port()) + "/site/";
    const fs::path local = MakeScratchFolder("local");
    WriteFixture(local);
    PressMirror(local, address, true, false);
    WaitForMirror(local, server.userRoot() / "site");
    const fs::path down = MakeScratchFolder("down");
    PressMirror(down, address, false, false);
    WaitForMirror(server.userRoot() / "site", down);
}

}  // namespace
