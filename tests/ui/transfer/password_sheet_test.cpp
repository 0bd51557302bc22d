// The password sheet against a real keyring (gnome-keyring on a private
// bus): the field filled from the server's item, a given password that
// skips the lookup, OK with the box ticked replacing the item's password,
// Cancel leaving the keyring as it was, and the notice and picture of both
// encryption states.
#include "password_sheet_support.h"

#include "support/test_home.h"
#include "system/keyring_session.h"

#include <QLabel>

namespace {

using namespace password_sheet_test;
using test_support::RunCommand;

const auto* const kKeyring = ::testing::AddGlobalTestEnvironment(new test_support::KeyringSession);

constexpr const char* kURL = "ftp://ann@keys.example.com:2121/pub/";
const std::string kAttributes =
    "xdg:schema com.ludralabs.Ludra.InternetPassword server keys.example.com account ann path '' port 2121 "
    "protocol 'ftp ' auth-type dflt";

void StoreWithSecretTool(const std::string& password)
{
    const auto result = RunCommand("printf %s '" + password + "' | secret-tool store --label='ann on keys' " +
                                   kAttributes + " 2>&1");
    ASSERT_EQ(result.status, 0) << result.output;
}

std::string LookUp() { return RunCommand("secret-tool lookup " + kAttributes + " 2>&1").output; }

std::string Search()
{
    return RunCommand("secret-tool search --all xdg:schema com.ludralabs.Ludra.InternetPassword 2>&1").output;
}

class PasswordSheetTest : public ::testing::Test {
protected:
    void SetUp() override { RunCommand("secret-tool clear " + kAttributes + " 2>&1"); }
    SheetHarness harness;
};

TEST_F(PasswordSheetTest, TheServersItemFillsTheFieldWhenNoPasswordIsGiven)
{
    StoreWithSecretTool("stored-secret");
    EnterPasswordWindowController* sheet = harness.Show("", true, true, false, SheetHarness::Item(kURL));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->PasswordField().text().toStdString(), "stored-secret");
    EXPECT_TRUE(sheet->findChild<QPushButton*>("okButton")->isEnabled());
    const auto* prompt = sheet->findChild<QLabel*>("promptTextField");
    EXPECT_EQ(prompt->text().toStdString(), "Enter password for user \"ann\" on \"keys.example.com\":");
    EXPECT_EQ(sheet->findChild<QLabel*>("encryptionInfoTextField")->text().toStdString(),
              "Your password will not be encrypted");
    EXPECT_EQ(sheet->findChild<QLabel*>("lockImageView")->property("imageName").toString(), "encryption_off");
    EXPECT_FALSE(sheet->findChild<QLabel*>("lockImageView")->pixmap().isNull());
    // The typed or filled password is never an accessible value.
    EXPECT_EQ(sheet->PasswordField().accessibleName().indexOf("stored-secret"), -1);
    harness.Screenshot("password_sheet_not_encrypted");
    ASSERT_TRUE(harness.Press(sheet, "cancelButton"));
}

TEST_F(PasswordSheetTest, AGivenPasswordOrNoKeyringTrySkipsTheLookup)
{
    StoreWithSecretTool("stored-secret");
    struct Case {
        const char* initial;
        bool tryKeychain;
        const char* shown;
    };
    for (const Case& c : {Case{"given", true, "given"}, Case{"", false, ""}}) {
        SCOPED_TRACE(c.initial);
        harness.answer = {};
        EnterPasswordWindowController* sheet = harness.Show(c.initial, c.tryKeychain, true, true, SheetHarness::Item(kURL));
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->PasswordField().text().toStdString(), c.shown);
        auto* ok = sheet->findChild<QPushButton*>("okButton");
        EXPECT_EQ(ok->isEnabled(), *c.shown != '\0');
        QTest::keyClicks(&sheet->PasswordField(), "x");
        EXPECT_TRUE(ok->isEnabled());
        ASSERT_TRUE(harness.Press(sheet, "cancelButton"));
    }
}

TEST_F(PasswordSheetTest, OKWithTheBoxTickedReplacesTheServersItem)
{
    StoreWithSecretTool("old-secret");
    EnterPasswordWindowController* sheet = harness.Show("", false, true, true, SheetHarness::Item(kURL));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<QLabel*>("encryptionInfoTextField")->text().toStdString(),
              "Your password will be encrypted");
    EXPECT_EQ(sheet->findChild<QLabel*>("lockImageView")->property("imageName").toString(), "encryption_on");
    QTest::keyClicks(&sheet->PasswordField(), "new-secret");
    sheet->AddToKeychainCheckBox().setChecked(true);
    harness.Screenshot("password_sheet_encrypted");
    ASSERT_TRUE(harness.Press(sheet, "okButton"));
    EXPECT_EQ(harness.answer.ok, "new-secret");
    EXPECT_EQ(LookUp(), "new-secret");
}

TEST_F(PasswordSheetTest, CancelNeverTouchesTheKeyring)
{
    StoreWithSecretTool("old-secret");
    const std::string before = Search();
    EnterPasswordWindowController* sheet = harness.Show("", false, true, false, SheetHarness::Item(kURL));
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(&sheet->PasswordField(), "typed-secret");
    sheet->AddToKeychainCheckBox().setChecked(true);
    ASSERT_TRUE(harness.Press(sheet, "cancelButton"));
    EXPECT_TRUE(harness.answer.cancelled);
    EXPECT_FALSE(harness.answer.ok);
    EXPECT_EQ(Search(), before);
}

TEST_F(PasswordSheetTest, ADisabledBoxStillCountsByItsState)
{
    EnterPasswordWindowController* sheet = harness.Show("", false, false, false, SheetHarness::Item(kURL));
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->AddToKeychainCheckBox().isEnabled());
    sheet->AddToKeychainCheckBox().setChecked(true);
    QTest::keyClicks(&sheet->PasswordField(), "boxed-secret");
    ASSERT_TRUE(harness.Press(sheet, "okButton"));
    EXPECT_EQ(LookUp(), "boxed-secret");
}

}  // namespace
