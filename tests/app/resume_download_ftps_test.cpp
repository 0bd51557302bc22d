// A download over FTP with TLS, stopped half-way and resumed from the Resume
// Download window as a person does it: the resumed session must secure its
// login and data again (the server sees AUTH TLS and PROT P), the keyring's
// password must log it in, and the file must end whole and identical.
#include "app/address_arguments.h"
#include "engine/window/transfer_window.h"
#include "peers/vsftpd_server.h"
#include "support/engine/window_login.h"
#include "support/test_home.h"
#include "system/keyring_session.h"
#include "transfer/resume_records.h"
#include "transfer_window_harness.h"
#include "ui/resume/resume_download_window.h"
#include "ui/resume/resume_download_window_controller.h"
#include "ui/transfer/sheets.h"
#include "ui/transfer/transfer_window_controller.h"
#include "ui/transfer/transfer_window_list.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using e2e::TransferWindowHarness;

namespace {

const auto* const kKeyring = ::testing::AddGlobalTestEnvironment(new test_support::KeyringSession);

constexpr size_t kSize = 2'000'000;

// The server's log from its last login on: the resumed session.
std::string LastSession(const std::string& log)
{
    const size_t at = log.rfind("CONNECT:");
    return at == std::string::npos ? std::string() : log.substr(at);
}

// Answers the certificate sheet while waiting for `done`; false (with what
// the window showed) when a password sheet comes up, which the password in
// the keyring must spare, or when `done` never comes.
testing::AssertionResult EndsWithoutAskingForAPassword(TransferWindowController* window,
                                                        const std::function<bool()>& done)
{
    std::string asked;
    const bool ended = TransferWindowHarness::WaitFor(
        [&] {
            if (QDialog* sheet = OpenSheetOf(window)) {
                if (sheet->objectName() == "certificateSheet") {
                    TransferWindowHarness::PressButton(sheet, "continueButton");
                } else if (sheet->objectName() == "passwordSheet") {
                    asked = sheet->findChild<QLabel*>("encryptionInfoTextField")->text().toStdString();
                    return true;
                }
            }
            return done();
        },
        std::chrono::seconds(60));
    if (!asked.empty()) return testing::AssertionFailure() << "a password sheet came up: \"" << asked << "\"";
    if (!ended) return testing::AssertionFailure() << TransferWindowHarness::Describe(window);
    return testing::AssertionSuccess();
}

TEST(ResumeDownloadFTPSTest, AResumedDownloadIsSecuredAsItsFirstPart)
{
    test_peers::VsftpdServer server({.anonymous = false, .localUser = true,
                                     .security = test_peers::FtpSecurity::explicitTls});
    fs::create_directories(server.userRoot() / "sub");
    e2e::WriteRandomFile(server.userRoot() / "sub" / "big.bin", kSize, 11);
    server.set("local_max_rate", "400000");
    ASSERT_TRUE(server.start());
    TransferWindowHarness harness;
    InstallResumeDownloadWindow();
    const std::string address = "ftps://" + test_support::EscapedForAddress(server.account().name) + "@127.0.0.1:" +
                                std::to_string(server.port()) + "/sub/";

    // Log in, keeping the password in the keyring, and accept the certificate.
    ASSERT_EQ(OpenTransferAddress(address), 0);
    TransferWindowController* window = TransferWindowHarness::WaitForWindow();
    ASSERT_NE(window, nullptr);
    QDialog* sheet = TransferWindowHarness::WaitForSheet(window, "passwordSheet");
    ASSERT_NE(sheet, nullptr) << TransferWindowHarness::Describe(window);
    sheet->findChild<QCheckBox*>("addToKeychainCheckBox")->setChecked(true);
    TransferWindowHarness::AnswerPassword(sheet, server.account().password);
    sheet = TransferWindowHarness::WaitForSheet(window, "certificateSheet");
    ASSERT_NE(sheet, nullptr) << TransferWindowHarness::Describe(window);
    TransferWindowHarness::PressButton(sheet, "continueButton");
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] { return TransferWindowHarness::RowNames(window).contains("big.bin"); }))
        << TransferWindowHarness::Describe(window);
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));

    // Get the file and stop it part of the way.
    TransferWindowHarness::SelectNames(window, {"big.bin"});
    window->DoubleClick(false);
    QDialog* chooser = TransferWindowHarness::WaitForSheet(window, "chooseFolderSheet");
    ASSERT_NE(chooser, nullptr) << TransferWindowHarness::Describe(window);
    TransferWindowHarness::ChooseFolder(chooser, harness.downloads);
    const fs::path partial = harness.downloads / "big.bin";
    ASSERT_TRUE(TransferWindowHarness::WaitFor([&] {
        std::error_code error;
        return fs::file_size(partial, error) >= kSize / 4 && !error;
    })) << TransferWindowHarness::Describe(window);
    QTest::mouseClick(window->findChild<QToolButton*>("stopButton"), Qt::LeftButton);
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(window->Record()));
    ASSERT_EQ(ResumeRecords().size(), 1u) << "the stopped download is kept for resuming";
    ASSERT_LT(fs::file_size(partial), kSize);
    // The resume connects anew.
    e2e::CloseAllTransferWindows();
    ASSERT_TRUE(TransferWindowHarness::WaitFor([] { return TransferWindowsInOrder().empty(); }));

    // File > Resume Download…: the row is selected, Return resumes it.
    ShowResumeDownloadWindow();
    ResumeDownloadWindowController& resume = ResumeDownloadWindowController::sharedResumeDownloadWindowController();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&resume));
    ASSERT_TRUE(resume.resumeButton()->isEnabled());
    QTest::keyClick(resume.tableView(), Qt::Key_Return);
    TransferWindowController* resumed = TransferWindowHarness::WaitForWindow();
    ASSERT_NE(resumed, nullptr);
    ASSERT_TRUE(EndsWithoutAskingForAPassword(resumed, [&] { return ResumeRecords().empty(); }));
    ASSERT_TRUE(TransferWindowHarness::WaitForIdle(resumed->Record()));
    resume.hide();

    EXPECT_EQ(e2e::Sha256(e2e::ReadFile(partial)), e2e::Sha256(e2e::ReadFile(server.userRoot() / "sub" / "big.bin")));
    const std::string session = LastSession(e2e::ReadFile(server.folder() / "vsftpd.log"));
    EXPECT_GE(e2e::CountOccurrences(session, "\"AUTH TLS\""), 1) << session;
    EXPECT_GE(e2e::CountOccurrences(session, "\"PROT P\""), 1) << session;
    EXPECT_GE(e2e::CountOccurrences(session, "\"REST "), 1) << "the download went on where it stopped\n" << session;
}

}  // namespace
