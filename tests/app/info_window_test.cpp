// The Get Info window on real servers, opened from a transfer window's Get
// Info as a person opens it: renames and permission changes checked in the
// served folder, names that are refused before anything is sent, sizes of
// folders calculated by the server, and one window per selection. On
// vsftpd and on sshd's SFTP.
#include "app/address_arguments.h"
#include "app/ssh_prompt_helper.h"
#include "ssh_prompt_receiver.h"
#include "engine/connect/sftp_engines.h"
#include "engine/connect/ssh_prompts.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "peers/pausing_ftp_relay.h"
#include "peers/scripted_ftp_server.h"
#include "peers/sshd_server.h"
#include "peers/vsftpd_server.h"
#include "platform/bundle.h"
#include "prefs/preferences_table.h"
#include "support/engine/window_login.h"
#include "support/test_home.h"
#include "transfer_window_harness.h"
#include "transport/child_exit.h"
#include "ui/info/info_window_controller.h"
#include "ui/info/info_windows.h"
#include "ui/check_box_click.h"
#include "ui/transfer/file_list_model.h"
#include "ui/transfer/transfer_window_controller.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <set>

namespace fs = std::filesystem;
using e2e::TransferWindowHarness;

namespace {

int Mode(const fs::path& file)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return -1;
    return int(st.st_mode & 07777);
}

void MakeFile(const fs::path& file, fs::perms mode)
{
    std::ofstream(file) << "contents of " << file.filename().string() << "\n";
    fs::permissions(file, mode);
}

// The Info window the window's Get Info opens for the names, through the
// contextual menu of the first of them.
InfoWindowController* GetInfo(TransferWindowController* window, const QStringList& names)
{
    TransferWindowHarness::SelectNames(window, names);
    int row = -1;
    for (int r = 0; r < window->Model().rowCount(); ++r)
        if (window->Model().index(r, 0).data().toString() == names.front()) row = r;
    EXPECT_GE(row, 0);
    QMenu* menu = window->PopulateContextualMenuForRow(row);
    QAction* getInfo = nullptr;
    for (QAction* item : menu->actions())
        if (item->objectName() == "getInfoContextItem") getInfo = item;
    EXPECT_NE(getInfo, nullptr);
    if (getInfo == nullptr) return nullptr;
    getInfo->trigger();
    const QSet<QString> wanted(names.begin(), names.end());
    InfoWindowController* opened = nullptr;
    TransferWindowHarness::WaitFor([&] {
        for (InfoWindowController* info : InfoWindowController::controllers()) {
            QSet<QString> shown;
            for (const ItemAccessSpecPtr& item : info->items())
                shown.insert(QString::fromStdString(item->GetRemoteItemSpec()->GetName()));
            if (info->isVisible() && shown == wanted) opened = info;
        }
        return opened != nullptr;
    });
    return opened;
}

void SetName(InfoWindowController* info, const QString& name)
{
    info->findChild<QLineEdit*>("nameTextField")->setText(name);
    info->updateApplyButton();
}

void Click(InfoWindowController* info, const char* name)
{
    info->findChild<QCheckBox*>(name)->click();
}

bool WaitIdle(InfoWindowController* info)
{
    return TransferWindowHarness::WaitFor([&] { return !info->isBusy(); });
}

// The alert a refused Apply shows; dismissed once seen.
bool RefusedWithAlert(InfoWindowController* info)
{
    QMessageBox* box = nullptr;
    TransferWindowHarness::WaitFor([&] {
        box = info->findChild<QMessageBox*>();
        return box != nullptr && box->isVisible();
    }, std::chrono::seconds(5));
    if (box == nullptr) return false;
    box->accept();
    box->deleteLater();
    return true;
}

void CloseInfoWindows()
{
    for (InfoWindowController* info : std::set<InfoWindowController*>(InfoWindowController::controllers()))
        info->close();
}

// What both servers share: the folder with its files, the window on it.
class InfoWindowOnServer : public ::testing::Test {
protected:
    void MakeTree(const fs::path& root)
    {
        fs::create_directories(root / "tree" / "deep");
        MakeFile(root / "a.txt", fs::perms(0644));
        MakeFile(root / "b.txt", fs::perms(0600));
        MakeFile(root / "c.txt", fs::perms(0644));
        MakeFile(root / "tree" / "one", fs::perms(0644));
        MakeFile(root / "tree" / "deep" / "two", fs::perms(0644));
    }
    void TearDown() override
    {
        CloseInfoWindows();
        e2e::CloseAllTransferWindows();
    }

    // Rename and permissions in one Apply, a change of two items with mixed
    // bits, the refused names, the calculation and the reuse of a window.
    void RunChecks(TransferWindowController* window, const fs::path& root, const std::function<int()>& renames)
    {
        InstallInfoWindows();
        InfoWindowController* info = GetInfo(window, {"a.txt"});
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->windowTitle(), "a.txt Info[*]");
        EXPECT_EQ(info->findChild<QLineEdit*>("unixEquivalentTextField")->text(), "644");
        TransferWindowHarness::SaveScreenshot(info, "info-window-server-file");

        // One Apply: the rename first, then the permissions on the new name.
        SetName(info, "renamed.txt");
        Click(info, "ownerExecuteCheckbox");
        ASSERT_TRUE(info->applyButtonEnabled.value());
        info->applyChanges();
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
            return !info->isBusy() && fs::exists(root / "renamed.txt") && Mode(root / "renamed.txt") == 0744;
        })) << Mode(root / "renamed.txt");
        EXPECT_FALSE(fs::exists(root / "a.txt"));
        EXPECT_EQ(info->windowTitle(), "renamed.txt Info[*]");
        EXPECT_FALSE(info->isWindowModified());
        EXPECT_EQ(info->findChild<QLineEdit*>("unixEquivalentTextField")->text(), "744");

        // Names that cannot be sent whole are refused before anything is sent.
        const int before = renames();
        for (const QString& name : {QString(600, 'n'), QString("sub/x.txt"), QString("two\r\nDELE c.txt")}) {
            SetName(info, name);
            info->applyChanges();
            EXPECT_TRUE(RefusedWithAlert(info)) << name.size();
            EXPECT_FALSE(info->isBusy());
        }
        EXPECT_EQ(renames(), before);
        EXPECT_TRUE(fs::exists(root / "c.txt"));
        EXPECT_TRUE(fs::exists(root / "renamed.txt"));
        info->close();

        // 0644 and 0600 with owner execute: each keeps its own read bits.
        ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return TransferWindowHarness::RowNames(window).contains("renamed.txt"); }));
        InfoWindowController* two = GetInfo(window, {"b.txt", "c.txt"});
        ASSERT_NE(two, nullptr);
        EXPECT_EQ(two->windowTitle(), "2 items[*]");
        EXPECT_EQ(two->findChild<QLineEdit*>("unixEquivalentTextField")->text(), "");
        TransferWindowHarness::SaveScreenshot(two, "info-window-server-several");
        Click(two, "ownerExecuteCheckbox");
        two->applyChanges();
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
            return !two->isBusy() && Mode(root / "b.txt") == 0700 && Mode(root / "c.txt") == 0744;
        })) << Mode(root / "b.txt") << " " << Mode(root / "c.txt");

        // Get Info again on the same selection, from the Remote menu, brings
        // that window forward.
        const size_t open = InfoWindowController::controllers().size();
        QAction* menuItem = window->findChild<QAction*>("getInfoAction");
        ASSERT_NE(menuItem, nullptr);
        // The menu validates its items as it opens.
        ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
        TransferWindowHarness::SelectNames(window, {"b.txt", "c.txt"});
        emit window->findChild<QMenu*>("remoteMenu")->aboutToShow();
        ASSERT_TRUE(menuItem->isEnabled());
        // Text no grammar takes, which a new seeding replaces.
        two->findChild<QLineEdit*>("unixEquivalentTextField")->setText("not permissions");
        menuItem->trigger();
        EXPECT_TRUE(TransferWindowHarness::WaitFor(
            [&] { return two->findChild<QLineEdit*>("unixEquivalentTextField")->text().isEmpty(); }));
        EXPECT_EQ(InfoWindowController::controllers().size(), open);
        two->close();

        // Calculate on a folder: the server's count of what it holds.
        ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
        InfoWindowController* tree = GetInfo(window, {"tree"});
        ASSERT_NE(tree, nullptr);
        if (tree->calculateSizeSubsectionVisible.value()) {
            tree->getFullInfo();
            ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return !tree->isBusy(); }));
        }
        const QString size = tree->findChild<QLineEdit*>("sizeTextField")->text();
        EXPECT_TRUE(size.contains("2 files")) << size.toStdString();
        EXPECT_TRUE(size.contains("folders")) << size.toStdString();
    }
};

class VsftpdInfoWindowTest : public InfoWindowOnServer {
protected:
    void SetUp() override
    {
        root = server.userRoot() / "sub";
        MakeTree(root);
        ASSERT_TRUE(server.start());
    }
    std::string Log() const { return e2e::ReadFile(server.folder() / "vsftpd.log"); }

    test_peers::VsftpdServer server{{.anonymous = false, .localUser = true}};
    TransferWindowHarness harness;
    fs::path root;
};

TEST_F(VsftpdInfoWindowTest, RenamePermissionsRefusalsAndSizes)
{
    const std::string address = "ftp://" + test_support::EscapedForAddress(server.account().name) + "@127.0.0.1:" +
                                std::to_string(server.port()) + "/sub/";
    ASSERT_EQ(OpenTransferAddress(address), 0);
    TransferWindowController* window = TransferWindowHarness::WaitForWindow();
    ASSERT_NE(window, nullptr);
    QDialog* sheet = TransferWindowHarness::WaitForSheet(window, "passwordSheet");
    ASSERT_NE(sheet, nullptr);
    TransferWindowHarness::AnswerPassword(sheet, server.account().password);
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return TransferWindowHarness::RowNames(window).contains("a.txt"); }))
        << TransferWindowHarness::Describe(window);
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    RunChecks(window, root, [&] { return e2e::CountOccurrences(Log(), "RNFR") + e2e::CountOccurrences(Log(), "DELE"); });
    EXPECT_EQ(e2e::CountOccurrences(Log(), "SITE CHMOD 744 renamed.txt"), 1) << Log();
}

// An item in the home folder itself, whose path relative to the home names
// no parent folder.
TEST_F(VsftpdInfoWindowTest, RenameInTheHomeFolder)
{
    MakeFile(server.userRoot() / "home.txt", fs::perms(0644));
    const std::string address = "ftp://" + test_support::EscapedForAddress(server.account().name) + "@127.0.0.1:" +
                                std::to_string(server.port()) + "/";
    ASSERT_EQ(OpenTransferAddress(address), 0);
    TransferWindowController* window = TransferWindowHarness::WaitForWindow();
    ASSERT_NE(window, nullptr);
    QDialog* sheet = TransferWindowHarness::WaitForSheet(window, "passwordSheet");
    ASSERT_NE(sheet, nullptr);
    TransferWindowHarness::AnswerPassword(sheet, server.account().password);
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return TransferWindowHarness::RowNames(window).contains("home.txt"); }));
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    InstallInfoWindows();
    InfoWindowController* info = GetInfo(window, {"home.txt"});
    ASSERT_NE(info, nullptr);
    SetName(info, "moved-not.txt");
    info->applyChanges();
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
        return !info->isBusy() && fs::exists(server.userRoot() / "moved-not.txt");
    }));
    EXPECT_EQ(info->windowTitle(), "moved-not.txt Info[*]");
}

// Closing the window while its calculation runs stops that command: the
// folder's listing is held for two minutes by a relay, and the count ends
// long before.
TEST_F(VsftpdInfoWindowTest, ClosingTheWindowStopsItsRunningCalculation)
{
    for (int file = 0; file < 200; ++file) MakeFile(root / "tree" / ("file-" + std::to_string(file)), fs::perms(0644));
    // The shown folder's listing is short and passes; the tree's is held.
    test_peers::PausingFtpRelay relay(server.port(), 2000, std::chrono::minutes(2));
    ASSERT_NE(relay.port(), 0);
    const std::string address = "ftp://" + test_support::EscapedForAddress(server.account().name) + "@127.0.0.1:" +
                                std::to_string(relay.port()) + "/sub/";
    ASSERT_EQ(OpenTransferAddress(address), 0);
    TransferWindowController* window = TransferWindowHarness::WaitForWindow();
    ASSERT_NE(window, nullptr);
    QDialog* sheet = TransferWindowHarness::WaitForSheet(window, "passwordSheet");
    ASSERT_NE(sheet, nullptr);
    TransferWindowHarness::AnswerPassword(sheet, server.account().password);
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return TransferWindowHarness::RowNames(window).contains("tree"); }))
        << TransferWindowHarness::Describe(window);
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    ASSERT_EQ(relay.pauses(), 0);
    InstallInfoWindows();
    InfoWindowController* info = GetInfo(window, {"tree"});
    ASSERT_NE(info, nullptr);
    info->getFullInfo();
    ASSERT_TRUE(info->isBusy());
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return relay.pauses() > 0; }))
        << TransferWindowHarness::Describe(window);
    info->close();
    // The count stops at once; the window then lists its current folder
    // again (which the relay may hold in turn).
    EXPECT_TRUE(TransferWindowHarness::WaitFor([&] {
        return !std::string(state_name(window->Record()->ludra_state)).starts_with("RINFO");
    }, std::chrono::seconds(20))) << TransferWindowHarness::Describe(window);
}

// Calculate on a tree of 1,000 files in 110 folders: the server's counts
// (the selected folder among them) and bytes are those of the served folder.
TEST_F(VsftpdInfoWindowTest, CalculateMatchesTheServedTree)
{
    const fs::path big = root / "big";
    uint64_t bytes = 0;
    for (int folder = 0; folder < 100; ++folder) {
        const fs::path dir = big / ("d" + std::to_string(folder / 10)) / ("e" + std::to_string(folder));
        fs::create_directories(dir);
        for (int file = 0; file < 10; ++file) {
            const std::string text(size_t(folder * 10 + file), 'x');
            std::ofstream(dir / ("f" + std::to_string(file))) << text;
            bytes += text.size();
        }
    }
    const auto find = test_support::RunCommand("find '" + big.string() + "' -type d | wc -l");
    const auto files = test_support::RunCommand("find '" + big.string() + "' -type f | wc -l");
    const auto du = test_support::RunCommand("find '" + big.string() + "' -type f -printf '%s\\n' | "
                                             "awk '{s+=$1} END {print s}'");
    ASSERT_EQ(std::stoul(files.output), 1000u);
    ASSERT_EQ(std::stoull(du.output), bytes);

    const std::string address = "ftp://" + test_support::EscapedForAddress(server.account().name) + "@127.0.0.1:" +
                                std::to_string(server.port()) + "/sub/";
    ASSERT_EQ(OpenTransferAddress(address), 0);
    TransferWindowController* window = TransferWindowHarness::WaitForWindow();
    ASSERT_NE(window, nullptr);
    QDialog* sheet = TransferWindowHarness::WaitForSheet(window, "passwordSheet");
    ASSERT_NE(sheet, nullptr);
    TransferWindowHarness::AnswerPassword(sheet, server.account().password);
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return TransferWindowHarness::RowNames(window).contains("big"); }));
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    InstallInfoWindows();
    InfoWindowController* info = GetInfo(window, {"big"});
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(info->calculateSizeSubsectionVisible.value());
    info->getFullInfo();
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return !info->isBusy(); }, std::chrono::seconds(120)));
    std::string size = info->findChild<QLineEdit*>("sizeTextField")->text().toStdString();
    std::erase(size, ',');
    EXPECT_NE(size.find(std::to_string(bytes)), std::string::npos) << size;
    EXPECT_NE(size.find("1000 files"), std::string::npos) << size;
    EXPECT_NE(size.find(std::to_string(std::stoul(find.output)) + " folders"), std::string::npos)
        << size << " find: " << find.output;
}

// A calculation sent while the window downloads 200 MB, and its Info
// window closed at once: the download is not stopped and arrives whole.
TEST(VsftpdInfoWindowDownloadTest, ClosingTheWindowLeavesAnUnrelatedDownloadAlone)
{
    test_peers::VsftpdServer server{{.anonymous = false, .localUser = true}};
    const fs::path root = server.userRoot() / "sub";
    fs::create_directories(root);
    MakeFile(root / "a.txt", fs::perms(0644));
    e2e::WriteRandomFile(root / "large.bin", 200u << 20, 7);
    // Slow enough that the download still runs when the calculation is sent.
    server.set("local_max_rate", "50000000");
    ASSERT_TRUE(server.start());
    TransferWindowHarness harness;
    const std::string address = "ftp://" + test_support::EscapedForAddress(server.account().name) + "@127.0.0.1:" +
                                std::to_string(server.port()) + "/sub/";
    ASSERT_EQ(OpenTransferAddress(address), 0);
    TransferWindowController* window = TransferWindowHarness::WaitForWindow();
    ASSERT_NE(window, nullptr);
    QDialog* sheet = TransferWindowHarness::WaitForSheet(window, "passwordSheet");
    ASSERT_NE(sheet, nullptr);
    TransferWindowHarness::AnswerPassword(sheet, server.account().password);
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return TransferWindowHarness::RowNames(window).contains("large.bin"); }));
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    InstallInfoWindows();

    // The Info window is open before the download starts, as a person
    // would have it.
    InfoWindowController* info = GetInfo(window, {"a.txt"});
    ASSERT_NE(info, nullptr);
    TransferWindowHarness::SelectNames(window, {"large.bin"});
    window->DoubleClick(false);
    QDialog* chooser = TransferWindowHarness::WaitForSheet(window, "chooseFolderSheet");
    ASSERT_NE(chooser, nullptr) << TransferWindowHarness::Describe(window);
    TransferWindowHarness::ChooseFolder(chooser, harness.downloads);
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return fs::exists(harness.downloads / "large.bin"); }))
        << TransferWindowHarness::Describe(window);
    info->getFullInfo();
    info->close();
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
        return fs::file_size(harness.downloads / "large.bin") == (200u << 20);
    }, std::chrono::seconds(120))) << TransferWindowHarness::Describe(window);
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    EXPECT_EQ(e2e::Sha256(e2e::ReadFile(harness.downloads / "large.bin")),
              e2e::Sha256(e2e::ReadFile(root / "large.bin")));
    e2e::CloseAllTransferWindows();
}

class SshdInfoWindowTest : public InfoWindowOnServer {
protected:
    void SetUp() override
    {
        receiver = e2e::StartSSHPromptReceiver();
        ASSERT_TRUE(receiver);
        AskAboutUnknownHosts.Set(true);
    }
    void TearDown() override
    {
        InfoWindowOnServer::TearDown();
        TransferWindowHarness::WaitFor([] { return false; }, std::chrono::milliseconds(100));
        transport::SetChildExitHandler({});
        SetSSHOptionsForNewEngines({});
        receiver.reset();
    }
    std::unique_ptr<SSHPromptHelper> receiver;
};

TEST_F(SshdInfoWindowTest, RenamePermissionsRefusalsAndSizes)
{
    test_peers::SshdServer server({.passwordLogin = true});
    const fs::path root = server.userRoot() / "sub";
    MakeTree(root);
    MakeFile(root / "s.bin", fs::perms(0755));
    ASSERT_TRUE(server.start());
    // After the server has given the tree to its account (which clears the
    // set-user-id bit).
    fs::permissions(root / "s.bin", fs::perms(04755));
    TransferWindowHarness harness;
    const fs::path knownHosts = test_support::TestHome() / "known_hosts_info_test";
    std::ofstream(knownHosts).close();
    SetSSHOptionsForNewEngines({"-F", "none", "-o", "UserKnownHostsFile=" + knownHosts.string(), "-o",
                                "GlobalKnownHostsFile=/dev/null", "-o", "PubkeyAuthentication=no", "-o",
                                "ConnectTimeout=10"});
    const std::string address = "sftp://" + test_support::EscapedForAddress(server.login()) + "@127.0.0.1:" +
                                std::to_string(server.port()) + "/sub/";
    ASSERT_EQ(OpenTransferAddress(address), 0);
    TransferWindowController* window = TransferWindowHarness::WaitForWindow();
    ASSERT_NE(window, nullptr);
    QDialog* sheet = TransferWindowHarness::WaitForSheet(window, "confirmSheet");
    ASSERT_NE(sheet, nullptr) << TransferWindowHarness::Describe(window);
    TransferWindowHarness::PressButton(sheet, "firstButton");
    sheet = TransferWindowHarness::WaitForSheet(window, "passwordSheet");
    ASSERT_NE(sheet, nullptr) << TransferWindowHarness::Describe(window);
    TransferWindowHarness::AnswerPassword(sheet, server.account().password);
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return TransferWindowHarness::RowNames(window).contains("a.txt"); }))
        << TransferWindowHarness::Describe(window);
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    // The served folder's names are the record of what was renamed or
    // removed on this server.
    // The set-user-id bit the listing showed goes on unchanged with a change
    // of other bits.
    InstallInfoWindows();
    ASSERT_EQ(Mode(root / "s.bin"), 04755);
    InfoWindowController* setuid = GetInfo(window, {"s.bin"});
    ASSERT_NE(setuid, nullptr);
    Click(setuid, "groupWriteCheckbox");
    setuid->applyChanges();
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return !setuid->isBusy() && Mode(root / "s.bin") == 04775; }))
        << std::oct << Mode(root / "s.bin");
    setuid->close();
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));

    RunChecks(window, root, [&] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(root)) names.insert(entry.path().filename().string());
        std::string joined;
        for (const std::string& name : names) joined += name + "/";
        return int(std::hash<std::string>()(joined) & 0x7FFFFFFF);
    });
}

// Opens "/top/" of the scripted server as the inspector, answers the
// password sheet, and waits until the row is listed and the window rests;
// null (with the failure added) when any step does not come.
TransferWindowController* OpenAsInspector(uint16_t port, const char* row)
{
    if (OpenTransferAddress("ftp://inspector@127.0.0.1:" + std::to_string(port) + "/top/") != 0) {
        ADD_FAILURE() << "the address was refused";
        return nullptr;
    }
    TransferWindowController* window = TransferWindowHarness::WaitForWindow();
    QDialog* sheet = window != nullptr ? TransferWindowHarness::WaitForSheet(window, "passwordSheet") : nullptr;
    if (sheet == nullptr) {
        ADD_FAILURE() << "no window with its password sheet";
        return nullptr;
    }
    TransferWindowHarness::AnswerPassword(sheet, "inspect-pass");
    if (!TransferWindowHarness::WaitFor([&] { return TransferWindowHarness::RowNames(window).contains(row); }) ||
        !TransferWindowHarness::WaitForIdle(window->Record())) {
        ADD_FAILURE() << TransferWindowHarness::Describe(window);
        return nullptr;
    }
    return window;
}

// A listing without permissions (its entries carry no Unix mode): a change of
// some bits leaves the items untouched and says so; typing every bit
// changes them all.
TEST(ScriptedInfoWindowTest, ItemsOfUnknownPermissionsGetOnlyAWholeChange)
{
    test_peers::ScriptedFtpServer server;
    server.setAccount("inspector", "inspect-pass");
    fs::create_directories(server.root() / "top");
    MakeFile(server.root() / "top" / "a.txt", fs::perms(0600));
    MakeFile(server.root() / "top" / "b.txt", fs::perms(0600));
    // The bracket form of some servers names rights but no Unix mode.
    const std::string facts = "- [RWCEAFMS] inspector          16 Jan 01  2024    ";
    server.setListing("/top", facts + "a.txt\r\n" + facts + "b.txt\r\n");
    ASSERT_TRUE(server.start());
    TransferWindowHarness harness;
    TransferWindowController* window = OpenAsInspector(server.port(), "b.txt");
    ASSERT_NE(window, nullptr);
    InstallInfoWindows();
    InfoWindowController* info = GetInfo(window, {"a.txt", "b.txt"});
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->currentPermissions().mask, 0);
    const auto chmods = [&] {
        int count = 0;
        for (const std::string& line : server.commands()) count += line.find("CHMOD") != std::string::npos;
        return count;
    };

    Click(info, "ownerExecuteCheckbox");
    ASSERT_TRUE(info->applyButtonEnabled.value());
    info->applyChanges();
    EXPECT_TRUE(RefusedWithAlert(info));
    EXPECT_FALSE(info->isBusy());
    EXPECT_EQ(chmods(), 0);
    EXPECT_EQ(Mode(server.root() / "top" / "a.txt"), 0600);

    QLineEdit* text = info->findChild<QLineEdit*>("unixEquivalentTextField");
    text->setText("644");
    emit text->textEdited("644");
    ASSERT_EQ(info->currentPermissions(), (PermissionsPair{0644, kEveryPermissionBit}));
    info->applyChanges();
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
        return !info->isBusy() && Mode(server.root() / "top" / "a.txt") == 0644 &&
               Mode(server.root() / "top" / "b.txt") == 0644;
    })) << Mode(server.root() / "top" / "a.txt");
    EXPECT_EQ(chmods(), 2);
    CloseInfoWindows();
    e2e::CloseAllTransferWindows();
}

// Set-id and sticky bits on pyftpdlib, whose SITE CHMOD is chmod itself:
// the text shows what the listing kept, and a change of one box, clicked and
// applied as a person does, leaves those bits on the file.
TEST(ScriptedInfoWindowTest, SetIdAndStickyBitsSurviveAChangeOfOtherBits)
{
    test_peers::ScriptedFtpServer server;
    server.setAccount("inspector", "inspect-pass");
    fs::create_directories(server.root() / "top" / "drop");
    MakeFile(server.root() / "top" / "tool", fs::perms(0755));
    ASSERT_EQ(::chmod((server.root() / "top" / "tool").c_str(), 04755), 0);
    ASSERT_EQ(::chmod((server.root() / "top" / "drop").c_str(), 01777), 0);
    ASSERT_TRUE(server.start());
    TransferWindowHarness harness;
    TransferWindowController* window = OpenAsInspector(server.port(), "tool");
    ASSERT_NE(window, nullptr);
    InstallInfoWindows();

    struct Case {
        const char* name;
        const char* shown;    // octal, then letters after a click on the style switch
        const char* letters;
        const char* box;      // the one box the user clicks
        int onDisk;           // the file's mode afterwards
        const char* sent;
        const char* after;
    };
    const Case cases[] = {
        {"tool", "4755", "rwsr-xr-x", "groupWriteCheckbox", 04775, "SITE CHMOD 4775 tool", "4775"},
        {"drop", "1777", "rwxrwxrwt", "othersWriteCheckbox", 01775, "SITE CHMOD 1775 drop", "1775"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
        InfoWindowController* info = GetInfo(window, {c.name});
        ASSERT_NE(info, nullptr);
        QToolButton* disclosure = info->findChild<QToolButton*>("ownershipDisclosureButton");
        ASSERT_NE(disclosure, nullptr);
        if (!info->ownershipSectionVisible.value()) QTest::mouseClick(disclosure, Qt::LeftButton);
        QLineEdit* text = info->findChild<QLineEdit*>("unixEquivalentTextField");
        QCheckBox* box = info->findChild<QCheckBox*>(c.box);
        QPushButton* apply = info->findChild<QPushButton*>("applyButton");
        QToolButton* style = info->findChild<QToolButton*>("permissionStyleButton");
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
            return box->isVisible() && apply->isVisible() && style->isVisible() &&
                   box->visibleRegion().boundingRect().height() == box->height();
        }));
        EXPECT_EQ(text->text().toStdString(), c.shown);
        QTest::mouseClick(style, Qt::LeftButton);
        EXPECT_EQ(text->text().toStdString(), c.letters);
        QTest::mouseClick(style, Qt::LeftButton, Qt::AltModifier);
        EXPECT_EQ(text->text().toStdString(), c.shown);

        ui_test::ClickBox(box);
        ASSERT_TRUE(apply->isEnabled());
        QTest::mouseClick(apply, Qt::LeftButton);
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return !info->isBusy(); }));
        EXPECT_EQ(Mode(server.root() / "top" / c.name), c.onDisk);
        EXPECT_EQ(text->text().toStdString(), c.after);
        int sent = 0;
        for (const std::string& line : server.commands()) sent += line == c.sent;
        EXPECT_EQ(sent, 1);
        EXPECT_FALSE(info->isWindowModified());
        info->close();
    }
    CloseInfoWindows();
    e2e::CloseAllTransferWindows();
}

}  // namespace
