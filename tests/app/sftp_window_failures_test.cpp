// SFTP windows on sshd when something fails under them, driven as a person
// does: a download whose session ends is retried with the password the
// connection was made with (from the keyring or typed), asking nothing, and
// the file ends whole; a server that refuses one file or one folder with
// SSH2_FX_FAILURE has that item reported at once, with no retry, and the
// window stays connected for the next command.
#include "app/address_arguments.h"
#include "app/ssh_prompt_helper.h"
#include "ssh_prompt_receiver.h"
#include "engine/connect/sftp_engines.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "peers/process_tree.h"
#include "peers/sshd_server.h"
#include "prefs/preferences_table.h"
#include "support/engine/window_login.h"
#include "support/scoped_preference.h"
#include "support/test_home.h"
#include "system/keyring_session.h"
#include "transfer_window_harness.h"
#include "transport/child_exit.h"
#include "ui/transfer/sheets.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/transfer/transfer_window_list.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace fs = std::filesystem;
using e2e::TransferWindowHarness;
using test_support::RunCommand;

namespace {

const auto* const kKeyring = ::testing::AddGlobalTestEnvironment(new test_support::KeyringSession);

constexpr size_t kSize = 96'000'000;

class SFTPWindowFailuresTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        receiver = e2e::StartSSHPromptReceiver();
        ASSERT_TRUE(receiver);
    }
    void TearDown() override
    {
        e2e::CloseAllTransferWindows();
        TransferWindowHarness::WaitFor([] { return TransferWindowsInOrder().empty(); });
        if (!attributes.empty()) RunCommand("secret-tool clear " + attributes + " 2>&1");
        e2e::StopSSHPromptReceiver(receiver);
    }
    std::unique_ptr<SSHPromptHelper> receiver;
    std::string attributes;
};

// The first process sshd started for the one session: ending it ends the
// session, as a server that restarts or drops its sessions does.
pid_t SessionChild(const test_peers::SshdServer& server)
{
    const std::vector<pid_t> processes = server.processes();
    return processes.size() > 1 ? processes[1] : 0;
}

// A double-click on the row of this name, as a person makes it.
void DoubleClickRow(TransferWindowController* window, const QString& name)
{
    QTableView& table = window->Table();
    for (int row = 0; row < table.model()->rowCount(); ++row) {
        const QModelIndex cell = table.model()->index(row, 0);
        if (cell.data().toString() != name) continue;
        const QPoint at = table.visualRect(cell).center();
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, at);
        return;
    }
    ADD_FAILURE() << "no row " << name.toStdString();
}

// The window is at rest, connected or not.
bool WaitForRest(TransferWindow* tw)
{
    return TransferWindowHarness::WaitFor([tw] {
        return !tw->polling && tw->cur_cmd == 0 &&
               (tw->ludra_state == WindowState::IDLE || tw->ludra_state == WindowState::IDLE_DISC ||
                tw->ludra_state == WindowState::NOT_CONNECTED);
    });
}

// The window shows an alert that names the item; Return dismisses it, and
// the window comes to rest still connected.
::testing::AssertionResult ReportedAndStillConnected(TransferWindowController* window, const QString& item)
{
    QMessageBox* alert = TransferWindowHarness::WaitForAlert(window);
    if (alert == nullptr) return ::testing::AssertionFailure() << "no alert: " << TransferWindowHarness::Describe(window);
    const QString said = alert->text() + " " + alert->informativeText();
    QTest::keyClick(alert, Qt::Key_Return);
    if (!said.contains(item)) return ::testing::AssertionFailure() << "the alert does not name it: " << said.toStdString();
    if (!WaitForRest(window->Record()))
        return ::testing::AssertionFailure() << "no rest: " << TransferWindowHarness::Describe(window);
    if (window->Record()->ludra_state != WindowState::IDLE)
        return ::testing::AssertionFailure() << "the window is not connected: state " << window->Record()->ludra_state;
    return ::testing::AssertionSuccess();
}

// A sheet up on the window (a password sheet, or any other question): its
// name and prompt; empty when none is up.
std::string OpenSheet(TransferWindowController* window)
{
    QDialog* sheet = OpenSheetOf(window);
    if (sheet == nullptr || !sheet->isVisible()) return std::string();
    std::string shown = sheet->objectName().toStdString();
    if (auto* label = sheet->findChild<QLabel*>("encryptionInfoTextField")) shown += ": " + label->text().toStdString();
    return shown;
}

// The password is in the keyring before the window opens, or the user types
// it into the first login's sheet and ticks the keyring box: either way the
// connection has it, and its retry must log in with it.
TEST_F(SFTPWindowFailuresTest, TheRetryLogsInWithTheConnectionsPasswordAndTheFileArrivesWhole)
{
    test_support::ScopedPreference<int> noDelay(RetryDelay, 0);
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed into the sheet, kept in the keyring" : "in the keyring before");
        test_peers::SshdServer server({.passwordLogin = true});
        fs::create_directories(server.userRoot() / "sub");
        e2e::WriteRandomFile(server.userRoot() / "sub" / "big.bin", kSize, 21);
        ASSERT_TRUE(server.start());
        TransferWindowHarness harness;
        SetSSHOptionsForNewEngines({"-F", "none", "-o", "UserKnownHostsFile=" + server.knownHostsFile().string(),
                                    "-o", "GlobalKnownHostsFile=/dev/null", "-o", "PubkeyAuthentication=no", "-o",
                                    "ConnectTimeout=10"});
        attributes = "xdg:schema com.ludralabs.Ludra.InternetPassword server 127.0.0.1 account " + server.login() +
                     " path '' port " + std::to_string(server.port()) + " protocol 'ssh ' auth-type dflt";
        if (!typed) {
            const auto stored = RunCommand("printf %s '" + server.account().password +
                                           "' | secret-tool store --label='sftp test' " + attributes + " 2>&1");
            ASSERT_EQ(stored.status, 0) << stored.output;
        }

        const std::string address = "sftp://" + test_support::EscapedForAddress(server.login()) + "@127.0.0.1:" +
                                    std::to_string(server.port()) + "/sub/";
        ASSERT_EQ(OpenTransferAddress(address), 0);
        TransferWindowController* window = TransferWindowHarness::WaitForWindow();
        ASSERT_NE(window, nullptr);
        if (typed) {
            QDialog* sheet = TransferWindowHarness::WaitForSheet(window, "passwordSheet");
            ASSERT_NE(sheet, nullptr) << TransferWindowHarness::Describe(window);
            auto* keep = sheet->findChild<QCheckBox*>("addToKeychainCheckBox");
            QTest::mouseClick(keep, Qt::LeftButton, {}, QPoint(4, keep->height() / 2));
            TransferWindowHarness::AnswerPassword(sheet, server.account().password);
        }
        std::string asked;
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
            asked = OpenSheet(window);
            return !asked.empty() || TransferWindowHarness::RowNames(window).contains("big.bin");
        })) << TransferWindowHarness::Describe(window);
        ASSERT_EQ(asked, "") << "the first login asked again";
        ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
        const auto kept = RunCommand("secret-tool lookup " + attributes + " 2>&1");
        ASSERT_EQ(kept.output, server.account().password) << "the keyring holds the password";

        DoubleClickRow(window, "big.bin");
        QDialog* chooser = TransferWindowHarness::WaitForSheet(window, "chooseFolderSheet");
        ASSERT_NE(chooser, nullptr) << TransferWindowHarness::Describe(window);
        TransferWindowHarness::ChooseFolder(chooser, harness.downloads);
        const fs::path local = harness.downloads / "big.bin";
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
            std::error_code error;
            return fs::file_size(local, error) >= 1'000'000 && !error;
        })) << TransferWindowHarness::Describe(window);
        const pid_t session = SessionChild(server);
        ASSERT_GT(session, 0);
        ASSERT_EQ(::kill(session, SIGTERM), 0);
        ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return !test_peers::IsAlive(session); }));
        ASSERT_LT(fs::file_size(local), kSize) << "the session ended before the file was whole";

        // The retry reconnects on its own: no sheet, and the window comes to
        // rest with the file whole.
        ASSERT_TRUE(TransferWindowHarness::WaitFor(
            [&] {
                asked = OpenSheet(window);
                return !asked.empty() || window->Record()->ludra_state == WindowState::IDLE;
            },
            std::chrono::seconds(120)))
            << TransferWindowHarness::Describe(window);
        ASSERT_EQ(asked, "") << "the retry asked";
        ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
        EXPECT_EQ(e2e::Sha256(e2e::ReadFile(local)),
                  e2e::Sha256(e2e::ReadFile(server.userRoot() / "sub" / "big.bin")));
        e2e::CloseAllTransferWindows();
        ASSERT_TRUE(TransferWindowHarness::WaitFor([] { return TransferWindowsInOrder().empty(); }));
        RunCommand("secret-tool clear " + attributes + " 2>&1");
    }
}

// A server that answers SSH2_FX_FAILURE about one file and one folder (as
// a Twisted conch server does for names that are not ASCII): each is
// reported for itself at once, nothing is retried or reconnected, the
// window stays connected and the next command works.
TEST_F(SFTPWindowFailuresTest, AFileOrFolderTheServerRefusesIsReportedAndTheWindowStaysConnected)
{
    const std::string file = "café.txt";
    const std::string folder = "été";
    test_peers::SshdServer server({.currentUser = true, .sftpRefusedNames = {file, folder}});
    fs::create_directories(server.userRoot() / folder);
    e2e::WriteRandomFile(server.userRoot() / file, 4000, 31);
    e2e::WriteRandomFile(server.userRoot() / folder / "inside.bin", 4000, 32);
    e2e::WriteRandomFile(server.userRoot() / "good.bin", 300000, 33);
    ASSERT_TRUE(server.start());
    TransferWindowHarness harness;
    SetSSHOptionsForNewEngines({"-F", "none", "-i", server.userKeyFile().string(), "-o", "IdentitiesOnly=yes", "-o",
                                "PreferredAuthentications=publickey", "-o",
                                "UserKnownHostsFile=" + server.knownHostsFile().string(), "-o",
                                "GlobalKnownHostsFile=/dev/null", "-o", "ConnectTimeout=10"});
    const std::string address = "sftp://" + test_support::EscapedForAddress(server.login()) + "@127.0.0.1:" +
                                std::to_string(server.port()) + "/";
    // The transcript is the program's: only what this window writes counts.
    const size_t transcriptBefore = e2e::TranscriptText().size();
    ASSERT_EQ(OpenTransferAddress(address), 0);
    TransferWindowController* window = TransferWindowHarness::WaitForWindow();
    ASSERT_NE(window, nullptr);
    const QString fileRow = QString::fromStdString(file);
    const QString folderRow = QString::fromStdString(folder);
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
        const QStringList rows = TransferWindowHarness::RowNames(window);
        return rows.contains(fileRow) && rows.contains(folderRow) && rows.contains("good.bin");
    })) << TransferWindowHarness::Describe(window);
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    const std::string startFolder = window->Record()->work_dir;
    auto sessions = [&] { return e2e::CountOccurrences(e2e::ReadFile(server.folder() / "output.log"), "Accepted publickey"); };
    ASSERT_EQ(sessions(), 1);

    // The file: a Get, reported for the file, with the server's refusal.
    DoubleClickRow(window, fileRow);
    QDialog* chooser = TransferWindowHarness::WaitForSheet(window, "chooseFolderSheet");
    ASSERT_NE(chooser, nullptr) << TransferWindowHarness::Describe(window);
    TransferWindowHarness::ChooseFolder(chooser, harness.downloads);
    ASSERT_TRUE(ReportedAndStillConnected(window, fileRow));
    EXPECT_FALSE(fs::exists(harness.downloads / file)) << "nothing is left of the refused file";

    // The folder: opened with a double-click, reported for the folder; the
    // window stays where it was.
    DoubleClickRow(window, folderRow);
    ASSERT_TRUE(ReportedAndStillConnected(window, folderRow));
    EXPECT_EQ(std::string(window->Record()->work_dir), startFolder);

    // The folder again, with Get: the recursive download reports it too.
    TransferWindowHarness::SelectNames(window, {folderRow});
    QTest::mouseClick(window->findChild<QToolButton*>("getButton"), Qt::LeftButton);
    chooser = TransferWindowHarness::WaitForSheet(window, "chooseFolderSheet");
    ASSERT_NE(chooser, nullptr) << TransferWindowHarness::Describe(window);
    TransferWindowHarness::ChooseFolder(chooser, harness.downloads);
    ASSERT_TRUE(ReportedAndStillConnected(window, folderRow));
    EXPECT_FALSE(fs::exists(harness.downloads / folder / "inside.bin"));

    // The next command works on the same session, and nothing was retried.
    DoubleClickRow(window, "good.bin");
    chooser = TransferWindowHarness::WaitForSheet(window, "chooseFolderSheet");
    ASSERT_NE(chooser, nullptr) << TransferWindowHarness::Describe(window);
    TransferWindowHarness::ChooseFolder(chooser, harness.downloads);
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
        return e2e::ReadFile(harness.downloads / "good.bin").size() == 300000 &&
               window->Record()->ludra_state == WindowState::IDLE;
    })) << TransferWindowHarness::Describe(window);
    EXPECT_EQ(e2e::Sha256(e2e::ReadFile(harness.downloads / "good.bin")),
              e2e::Sha256(e2e::ReadFile(server.userRoot() / "good.bin")));
    EXPECT_EQ(sessions(), 1) << "one session throughout";
    const std::string transcript = e2e::TranscriptText();
    // (A transcript pruned meanwhile is read whole.)
    const std::string written =
        transcript.size() >= transcriptBefore ? transcript.substr(transcriptBefore) : transcript;
    EXPECT_EQ(written.find("will retry"), std::string::npos) << written;
}

}  // namespace
