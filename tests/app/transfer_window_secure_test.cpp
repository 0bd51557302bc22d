// Transfer windows on secured connections: FTPS with a self-signed
// certificate (asked after the password: Cancel disconnects, Continue pins
// the certificate and logs in, a second window on the server does not ask
// again) and SFTP through
// ssh (the unknown host key is asked about, then the password; the listing
// and a download work).
#include "app/address_arguments.h"
#include "app/ssh_prompt_helper.h"
#include "ssh_prompt_receiver.h"
#include "engine/connect/sftp_engines.h"
#include "engine/connect/ssh_prompts.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "peers/sshd_server.h"
#include "peers/vsftpd_server.h"
#include "platform/bundle.h"
#include "prefs/preferences_table.h"
#include "support/engine/window_login.h"
#include "support/test_home.h"
#include "transfer/transfer_status.h"
#include "transfer_window_harness.h"
#include "transport/child_exit.h"
#include "ui/transfer/sheets.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/transfer/window_lifecycle.h"

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;
using e2e::TransferWindowHarness;

namespace {

// Three rounds on one server, each resting on the one before: Cancel must pin nothing, or the
// second round would get no certificate sheet, and the third needs the pin that Continue makes in
// the second.
TEST(TransferWindowFTPSTest, SelfSignedCertificateIsAskedAboutOnce)
{
    test_peers::VsftpdServer server({.anonymous = false, .localUser = true,
                                     .security = test_peers::FtpSecurity::explicitTls});
    fs::create_directories(server.userRoot() / "sub");
    std::ofstream(server.userRoot() / "sub" / "secret.txt") << "over TLS\n";
    server.set("ssl_ciphers", "HIGH");
    ASSERT_TRUE(server.start());
    // Declared after the server, so it is destroyed first and the windows close while the server
    // object still exists.
    TransferWindowHarness harness;
    const std::string address = "ftps://" + test_support::EscapedForAddress(server.account().name) + "@127.0.0.1:" +
                                std::to_string(server.port()) + "/sub/";

    // The password is asked for first, then the certificate: Cancel there
    // logs nothing in and leaves the window disconnected.
    ASSERT_EQ(OpenTransferAddress(address), 0);
    TransferWindowController* window = TransferWindowHarness::WaitForWindow();
    ASSERT_NE(window, nullptr);
    QDialog* sheet = TransferWindowHarness::WaitForSheet(window, "passwordSheet");
    ASSERT_NE(sheet, nullptr) << TransferWindowHarness::Describe(window);
    TransferWindowHarness::AnswerPassword(sheet, server.account().password);
    sheet = TransferWindowHarness::WaitForSheet(window, "certificateSheet");
    ASSERT_NE(sheet, nullptr) << TransferWindowHarness::Describe(window);
    // Taken before Cancel, since the window may be gone afterwards. Looking the ID up again on
    // each poll gives null for a closed window, where a kept pointer would dangle.
    const uint32_t firstID = window->WindowID();
    TransferWindowHarness::PressButton(sheet, "cancelButton");
    // The connection is dropped; a window that never connected closes.
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
        TransferWindow* tw = TransferWindowFromID(firstID);
        // Two endings are accepted: the window has closed, or it stays open, disconnected and
        // without a protocol object.
        return tw == nullptr || (tw->ludra_state == WindowState::NOT_CONNECTED && !tw->protocol);
    }));
    // In a window that stayed open, a valid list would mean the login went on in spite of Cancel.
    if (TransferWindow* tw = TransferWindowFromID(firstID)) EXPECT_FALSE(tw->file_list_valid);

    // Continue: Show Certificate names it; the login goes on.
    ASSERT_EQ(OpenTransferAddress(address), 0);
    // Fetched anew, because the controller from the first round may have been destroyed.
    window = TransferWindowHarness::WaitForWindow();
    ASSERT_NE(window, nullptr);
    sheet = TransferWindowHarness::WaitForSheet(window, "passwordSheet");
    ASSERT_NE(sheet, nullptr) << TransferWindowHarness::Describe(window);
    TransferWindowHarness::AnswerPassword(sheet, server.account().password);
    sheet = TransferWindowHarness::WaitForSheet(window, "certificateSheet");
    ASSERT_NE(sheet, nullptr) << TransferWindowHarness::Describe(window);
    // The sheet offers what its buttons do: Show Certificate shows it, and
    // Continue accepts it for this server for the run; no option to accept
    // it always is promised, for none is given.
    const QString offer = sheet->findChild<QLabel*>("informativeTextField")->text();
    EXPECT_FALSE(offer.contains("always")) << offer.toStdString();
    EXPECT_TRUE(offer.contains("Click Continue to accept this certificate for this server until you quit Ludra"))
        << offer.toStdString();
    // Show Certificate leaves the sheet open, so the same pointer serves for reading the details
    // and for pressing Continue.
    TransferWindowHarness::PressButton(sheet, "showCertificateButton");
    const QString details = sheet->findChild<QPlainTextEdit*>("certificateDetails")->toPlainText();
    EXPECT_TRUE(details.contains("SHA-256:")) << details.toStdString();
    EXPECT_TRUE(details.contains("Subject:")) << details.toStdString();
    TransferWindowHarness::SaveScreenshot(window, "transfer_window_certificate_sheet");
    TransferWindowHarness::PressButton(sheet, "continueButton");
    // Waits for the row itself, because WaitForIdle alone would also accept a window that had lost
    // its connection.
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return TransferWindowHarness::RowNames(window).contains("secret.txt"); }))
        << TransferWindowHarness::Describe(window);
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    TransferWindowHarness::SaveScreenshot(window, "transfer_window_ftps_listing");

    // A second window on the server: the pinned certificate is not asked about.
    TransferWindow* clone = nullptr;
    ASSERT_EQ(CloneTransferWindow(window->Record(), &clone), 0);
    TransferWindowController* second = ControllerOf(clone);
    bool askedAgain = false;
    // The wait ends on either outcome, so a certificate sheet fails the check below at once
    // instead of after 30 seconds. Nobody answers sheets here: if the clone asked for a password,
    // the listing would not come and the wait itself would fail.
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
        if (QDialog* open = OpenSheetOf(second); open != nullptr && open->objectName() == "certificateSheet")
            askedAgain = true;
        return askedAgain || TransferWindowHarness::RowNames(second).contains("secret.txt");
    })) << TransferWindowHarness::Describe(second);
    EXPECT_FALSE(askedAgain);
}

// Keeps the prompt receiver alive around the whole test: it starts before any window opens and
// goes last, after the windows are closed and pending events have run.
class TransferWindowSFTPTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        receiver = e2e::StartSSHPromptReceiver();
        // A fatal failure here skips the test body, but TearDown still runs, then with an empty
        // receiver.
        ASSERT_TRUE(receiver);
        AskAboutUnknownHosts.Set(true);
    }
    void TearDown() override
    {
        // The test's locals are already destroyed, so the harness has closed its windows by now;
        // this catches any still left.
        e2e::CloseAllTransferWindows();
        // The condition never holds, so this simply processes events for the full 100
        // milliseconds.
        TransferWindowHarness::WaitFor([] { return false; }, std::chrono::milliseconds(100));
        transport::SetChildExitHandler({});
        // The options apply to engines created later, so they are cleared to keep this test's
        // known hosts file out of the next test.
        SetSSHOptionsForNewEngines({});
        receiver.reset();
    }
    std::unique_ptr<SSHPromptHelper> receiver;
};

TEST_F(TransferWindowSFTPTest, HostKeySheetThenPasswordThenListingAndDownload)
{
    test_peers::SshdServer server({.passwordLogin = true});
    fs::create_directories(server.userRoot() / "sub");
    e2e::WriteRandomFile(server.userRoot() / "sub" / "data.bin", 200000, 5);
    ASSERT_TRUE(server.start());
    TransferWindowHarness harness;
    // ssh reads no configuration; the host is not yet known.
    const fs::path knownHosts = test_support::TestHome() / "known_hosts_window_test";
    // Creates the file or empties an old one; a key remembered from an earlier run would keep the
    // host key sheet from appearing.
    std::ofstream(knownHosts).close();
    // Must precede opening the address, whose engine takes these options. Public keys are off so
    // that a key of the user's cannot log in without the password sheet, and the 10 second connect
    // limit lets ssh give up within the 30 second wait.
    SetSSHOptionsForNewEngines({"-F", "none", "-o", "UserKnownHostsFile=" + knownHosts.string(), "-o",
                                "GlobalKnownHostsFile=/dev/null", "-o", "PubkeyAuthentication=no", "-o",
                                "ConnectTimeout=10"});
    const std::string address = "sftp://" + test_support::EscapedForAddress(server.login()) + "@127.0.0.1:" +
                                std::to_string(server.port()) + "/sub/";
    ASSERT_EQ(OpenTransferAddress(address), 0);
    TransferWindowController* window = TransferWindowHarness::WaitForWindow();
    ASSERT_NE(window, nullptr);
    // The reverse of the FTPS order: ssh verifies the host key before it authenticates, so this
    // sheet comes before the password.
    QDialog* sheet = TransferWindowHarness::WaitForSheet(window, "confirmSheet");
    ASSERT_NE(sheet, nullptr) << TransferWindowHarness::Describe(window);
    TransferWindowHarness::SaveScreenshot(window, "transfer_window_host_key_sheet");
    TransferWindowHarness::PressButton(sheet, "firstButton");
    sheet = TransferWindowHarness::WaitForSheet(window, "passwordSheet");
    ASSERT_NE(sheet, nullptr) << TransferWindowHarness::Describe(window);
    TransferWindowHarness::AnswerPassword(sheet, server.account().password);
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return TransferWindowHarness::RowNames(window).contains("data.bin"); }))
        << TransferWindowHarness::Describe(window);
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    TransferWindowHarness::SaveScreenshot(window, "transfer_window_sftp_listing");

    TransferWindowHarness::SelectNames(window, {"data.bin"});
    window->DoubleClick(false);
    QDialog* chooser = TransferWindowHarness::WaitForSheet(window, "chooseFolderSheet");
    ASSERT_NE(chooser, nullptr) << TransferWindowHarness::Describe(window);
    TransferWindowHarness::ChooseFolder(chooser, harness.downloads);
    // The file can exist while data is still arriving, so the idle wait must follow before its
    // content is compared. Idle alone would not do either, as the window may still be at rest
    // before the download begins.
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return fs::exists(harness.downloads / "data.bin"); }));
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    // Comparing digests keeps a failure message to two lines of 64 digits instead of 200000 raw
    // bytes.
    EXPECT_EQ(e2e::Sha256(e2e::ReadFile(harness.downloads / "data.bin")),
              e2e::Sha256(e2e::ReadFile(server.userRoot() / "sub" / "data.bin")));
}

}  // namespace
