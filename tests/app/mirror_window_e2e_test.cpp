// The mirror window on real servers: a fixture tree mirrored up and down
// through the window's Mirror button against vsftpd and sshd, deleting
// strays after the warning is accepted; checked with diff -r. The window's
// screenshots as a person sees them.
#include "app/ssh_prompt_helper.h"
#include "engine/connect/sftp_engines.h"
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
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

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
