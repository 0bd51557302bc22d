/*
 * Drives the alert functions against real QMessageBox objects, in the two ways an alert can run.
 * The blocking functions return only after a button is chosen, so each test arms
 * AnswerNextModalAlert first and reads the record it gave back afterwards. The sheet functions
 * return while the box is still up, so their tests find it with SheetOn and click a button found
 * by ButtonTitled. A completion then needs further turns of the event loop before its effect can
 * be checked.
 */
#include "core/error_alerts.h"
#include "core/services_alerts.h"
#include "core/ftp_security_errors.h"
#include "ui/alert_runners.h"
#include "ui/window_ref.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QMessageBox>
#include <QWidget>

#include <optional>
#include <string>

namespace {

using ui_test::AnswerNextModalAlert;

class AlertRunnersTest : public ::testing::Test {
protected:
    void SetUp() override { ui_test::EnsureApplication(); }
};

// The sheet that is up on the window, if any.
QMessageBox* SheetOn(QWidget* window)
{
    // Only direct children are searched, since a sheet is parented to its window. A box that was
    // closed can stay a child until its deferred deletion is delivered, so a hidden one is passed
    // over.
    for (auto* box : window->findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly)) {
        if (box->isVisible()) return box;
    }
    return nullptr;
}

// The whole title must match, so a mnemonic ampersand in a button's text would make it miss; null
// when no button matches.
QAbstractButton* ButtonTitled(QMessageBox* box, const QString& title)
{
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == title) return button;
    }
    return nullptr;
}

TEST_F(AlertRunnersTest, RunAlertShowsItsTextsWithOneOKButton)
{
    using Runner = void (*)(const std::string&, const std::optional<std::string>&, const std::optional<std::string>&);
    // Both runners have the same signature, so one table of plain function pointers covers them,
    // and the icon is the only thing expected to differ.
    const struct {
        Runner run;
        QMessageBox::Icon icon;
    } runners[] = {{RunAlert, QMessageBox::Information}, {RunErrorAlert, QMessageBox::Critical}};
    for (const auto& runner : runners) {
        auto seen = AnswerNextModalAlert("OK");
        runner.run("The folder could not be listed.", std::string("The server refused."),
                   std::string("Messages:Refused"));
        ASSERT_TRUE(seen->seen);
        EXPECT_EQ(seen->icon, runner.icon);
        EXPECT_EQ(seen->modality, Qt::ApplicationModal);
        EXPECT_EQ(seen->text, "The folder could not be listed.");
        EXPECT_EQ(seen->informativeText, "The server refused.");
        EXPECT_EQ(seen->buttons, QStringList{"OK"});
        EXPECT_EQ(seen->helpAnchor, "Messages:Refused");
    }

    auto seen = AnswerNextModalAlert("OK");
    RunAlert("Only a message.");
    ASSERT_TRUE(seen->seen);
    EXPECT_EQ(seen->informativeText, "");
}

TEST_F(AlertRunnersTest, OKCancelAlertsAnswerWhetherTheFirstButtonWasChosen)
{
    const struct {
        std::optional<std::string> second;
        QString answer;
        bool result;
        QString secondTitle;
    } cases[] = {
        {std::string("Ignore"), "Disconnect", true, "Ignore"},
        {std::string("Ignore"), "Ignore", false, "Ignore"},
        {std::nullopt, "Cancel", false, "Cancel"},  // the localized "Cancel" without a second title
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        auto seen = AnswerNextModalAlert(c.answer);
        EXPECT_EQ(RunOKCancelAlert("Disconnect?", std::nullopt, "Disconnect", c.second, std::nullopt), c.result);
        ASSERT_TRUE(seen->seen);
        EXPECT_EQ(seen->icon, QMessageBox::Warning);
        EXPECT_TRUE(seen->buttons.contains("Disconnect"));
        EXPECT_TRUE(seen->buttons.contains(c.secondTitle));
        // With the two titles found above, a count of two leaves no room for a third button.
        EXPECT_EQ(seen->buttons.size(), 2);
    }
    auto seen = AnswerNextModalAlert("OK");
    EXPECT_TRUE(ConfirmAlert(std::string("Replace the file?")));
    EXPECT_TRUE(seen->buttons.contains("Cancel"));
}

TEST_F(AlertRunnersTest, SecurityWarningAsksThroughARealAlert)
{
    auto seen = AnswerNextModalAlert("Ignore");
    // The result says whether to disconnect: Ignore gives false and Disconnect gives true.
    EXPECT_FALSE(ConfirmSecurityWarning(kFTPErrorPasswordInTheClear, nullptr));
    ASSERT_TRUE(seen->seen);
    EXPECT_EQ(seen->text, "If you do not disconnect, your password will be sent over the network in the clear.");

    // A new record is needed, because the first already has seen set and would let the last
    // assertion pass without a second alert.
    seen = AnswerNextModalAlert("Disconnect");
    EXPECT_TRUE(ConfirmSecurityWarning(kFTPErrorReceivedDataNotProtected, nullptr));
    ASSERT_TRUE(seen->seen);
}

TEST_F(AlertRunnersTest, ErrorSheetIsWindowModalAndCompletesAfterItCloses)
{
    QWidget window;
    window.resize(300, 200);
    window.show();
    EXPECT_TRUE(WindowCanTakeSheet(ToWindowRef(&window)));

    int completions = 0;
    ErrorAlertSheet(ToWindowRef(&window), "The upload failed.", std::string("The disk is full."), std::nullopt,
                    [&completions] { ++completions; });
    QMessageBox* sheet = SheetOn(&window);
    ASSERT_NE(sheet, nullptr) << "the call returns with the sheet up";
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->text(), "The upload failed.");
    EXPECT_EQ(sheet->informativeText(), "The disk is full.");
    EXPECT_FALSE(WindowCanTakeSheet(ToWindowRef(&window))) << "a sheet is attached";
    EXPECT_FALSE(WindowCanTakeSheet(ToWindowRef(sheet))) << "a sheet takes no sheet";

    ButtonTitled(sheet, "OK")->click();
    EXPECT_EQ(completions, 0) << "the completion runs on a later turn of the event loop";
    QCoreApplication::processEvents();
    // processEvents leaves DeferredDelete events in the queue, so they are sent by type here; the
    // second pass runs whatever the deletion posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(WindowCanTakeSheet(ToWindowRef(&window)));
    EXPECT_FALSE(WindowCanTakeSheet(nullptr));
}

TEST_F(AlertRunnersTest, BusyCloseSheetGivesTheResponseOfTheChosenButton)
{
    QWidget window;
    window.show();
    // Both rounds use the same window, so the first sheet must be out of the way before the second
    // is looked for. No second title is given, so that button is Cancel: Close gives the first
    // code and Cancel the second.
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "first" : "second");
        int response = 0;
        ShowBusyCloseAlert(&window, "A transfer is in progress.", std::nullopt, "Close", std::nullopt, std::nullopt,
                           [&response](int code) { response = code; });
        QMessageBox* sheet = SheetOn(&window);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->icon(), QMessageBox::Warning);
        ASSERT_NE(ButtonTitled(sheet, "Cancel"), nullptr);
        ButtonTitled(sheet, first ? "Close" : "Cancel")->click();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(response, first ? kAlertFirstButtonReturn : kAlertSecondButtonReturn);
    }
}

TEST_F(AlertRunnersTest, ExceptionInAWindowShowsAsASheetOnIt)
{
    QWidget window;
    window.show();
    try {
        throw std::runtime_error("broken");
    } catch (...) {
        // The function takes no exception argument and works on the one being handled, so the call
        // has to stand inside the catch block.
        ReportCurrentExceptionInWindow(ToWindowRef(&window));
    }
    QMessageBox* sheet = SheetOn(&window);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->icon(), QMessageBox::Information);  // error sheets are informational alerts
    ButtonTitled(sheet, "OK")->click();
    QCoreApplication::processEvents();
}

}  // namespace
