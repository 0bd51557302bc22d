// An SFTP download whose session ends under it, in a real window on sshd:
// the retry logs in again as the first connection did, with the password
// the keyring gave it, asks the user nothing, and the file ends whole.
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
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace fs = std::filesystem;
using e2e::TransferWindowHarness;
using test_support::RunCommand;

namespace {

const auto* const kKeyring = ::testing::AddGlobalTestEnvironment(new test_support::KeyringSession);

constexpr size_t kSize = 96'000'000;

class SFTPSessionLostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        receiver = e2e::StartSSHPromptReceiver();
        ASSERT_TRUE(receiver);
    }
    void TearDown() override
    {
        e2e::CloseAllTransferWindows();
        TransferWindowHarness::WaitFor([] { return false; }, std::chrono::milliseconds(100));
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

// A password sheet on the window: its name and prompt; empty when none is up.
std::string OpenPasswordSheet(TransferWindowController* window)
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
TEST_F(SFTPSessionLostTest, TheRetryLogsInWithTheConnectionsPasswordAndTheFileArrivesWhole)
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
            asked = OpenPasswordSheet(window);
            return !asked.empty() || TransferWindowHarness::RowNames(window).contains("big.bin");
        })) << TransferWindowHarness::Describe(window);
        ASSERT_EQ(asked, "") << "the first login asked again";
        ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
        const auto kept = RunCommand("secret-tool lookup " + attributes + " 2>&1");
        ASSERT_EQ(kept.output, server.account().password) << "the keyring holds the password";

        TransferWindowHarness::SelectNames(window, {"big.bin"});
        window->DoubleClick(false);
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
                asked = OpenPasswordSheet(window);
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

}  // namespace
