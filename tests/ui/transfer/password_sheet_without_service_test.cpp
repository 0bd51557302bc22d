// The password sheet with no keyring to reach: OK still hands the password
// on, and the failed store shows in one line on the window.
#include "password_sheet_support.h"

#include "support/test_home.h"

#include <QStatusBar>

namespace {

using namespace password_sheet_test;

TEST(PasswordSheetWithoutService, OKStillAnswersAndTheWindowSaysTheKeyringRefused)
{
    // Before the first keyring call, so that no connection was made yet.
    const auto bus = test_support::TestHome() / "no-bus-here";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus.string()).c_str(), 1);

    SheetHarness harness;
    EnterPasswordWindowController* sheet =
        harness.Show("", true, true, true, SheetHarness::Item("ftp://ann@keys.example.com/"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->PasswordField().text().isEmpty()) << "nothing to find";
    QTest::keyClicks(&sheet->PasswordField(), "unstored-secret");
    sheet->AddToKeychainCheckBox().setChecked(true);
    ASSERT_TRUE(harness.Press(sheet, "okButton"));
    EXPECT_EQ(harness.answer.ok, "unstored-secret");
    const QString warning = harness.window->statusBar()->currentMessage();
    EXPECT_TRUE(warning.contains("keyring")) << warning.toStdString();
    EXPECT_FALSE(warning.contains("unstored-secret"));
    harness.Screenshot("password_sheet_keyring_refused");
}

}  // namespace
