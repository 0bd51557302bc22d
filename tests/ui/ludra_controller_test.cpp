/*
 * Drives alert sheets and help links through real widgets. A test opens a sheet on a shown window,
 * clicks a button found by its title, runs later turns of the event loop and then looks at which
 * handlers ran. That order matters: the click alone runs no handler, so results are read only
 * after the turns. Failures inside handlers are seen by comparing the written reports before and
 * after, and help requests by putting a recording function in place of the URL opener.
 */
#include "core/report_files.h"
#include "core/services_alerts.h"
#include "ui/help_book.h"
#include "ui/ludra_controller.h"
#include "ui/window_ref.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Bases are constructed before members, so WithApplication is set up before the window member; Qt
// needs an application object before any QWidget is built.
class LudraControllerTest : public ::testing::Test, ui_test::WithApplication {
protected:
    void SetUp() override
    {
        window.resize(400, 300);
        window.show();
    }

    static void LaterTurns() { ui_test::RunLaterTurns(); }

    // Parent of the sheets, so one that is still alive at the end of a test is deleted with it.
    QWidget window;
};

// Keeps the order that buttons() gives, so comparing the result checks the order of the buttons as
// well as their texts.
QStringList Titles(const QMessageBox& box)
{
    QStringList titles;
    for (const QAbstractButton* button : box.buttons()) titles << button->text();
    return titles;
}

// Compares the whole text, case included, and gives null when nothing matches. Callers click the
// result directly, so the title must be one the sheet really has.
QAbstractButton* Button(const QMessageBox& box, const QString& title)
{
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == title) return button;
    }
    return nullptr;
}

TEST_F(LudraControllerTest, ConfirmationSheetRunsTheHandlerOfItsButtonOnceAfterClosing)
{
    const struct {
        std::optional<std::string> cancelTitle;
        QStringList titles;
        QString press;
        int oks;
        int cancels;
    } cases[] = {
        {std::nullopt, {"Replace", "Cancel"}, "Replace", 1, 0},  // no second title: the localized "Cancel"
        {std::nullopt, {"Replace", "Cancel"}, "Cancel", 0, 1},
        {std::string("Keep Both"), {"Replace", "Keep Both"}, "Keep Both", 0, 1},
        {std::string("Keep Both"), {"Replace", "Keep Both"}, "Replace", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press.toStdString());
        // The handlers hold these by reference, so the turns that run them must come inside the
        // same pass of the loop.
        int oks = 0, cancels = 0;
        // The escapes are the UTF-8 bytes of curly quotation marks. A hex escape takes in every
        // hex digit that follows, so a name starting with a letter from a to f would need the
        // literal split after the quote.
        QMessageBox* sheet = LudraController::ConfirmAlertSheet(
            &window, "Replace \xe2\x80\x9cnotes.txt\xe2\x80\x9d?", std::string("A newer file is on the server."),
            "Replace", c.cancelTitle, std::string("Messages:DeleteStrayItems"), [&] { ++oks; }, [&] { ++cancels; });
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->isVisible()) << "the call returns with the sheet up";
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        EXPECT_EQ(sheet->parentWidget(), &window);
        EXPECT_EQ(sheet->icon(), QMessageBox::Warning);
        EXPECT_EQ(sheet->text(), QString::fromUtf8("Replace \xe2\x80\x9cnotes.txt\xe2\x80\x9d?"));
        EXPECT_EQ(sheet->informativeText(), "A newer file is on the server.");
        EXPECT_EQ(sheet->property("ludraHelpAnchor").toString(), "Messages:DeleteStrayItems");
        EXPECT_EQ(Titles(*sheet), c.titles);
        EXPECT_EQ(sheet->defaultButton()->text(), "Replace");
        for (QAbstractButton* button : sheet->buttons()) EXPECT_EQ(button->accessibleName(), button->text());

        Button(*sheet, c.press)->click();
        // The sum is tested so that an early call of either handler shows, not just of the
        // expected one.
        EXPECT_EQ(oks + cancels, 0) << "handlers run on a later turn, after the sheet has closed";
        LaterTurns();
        EXPECT_EQ(oks, c.oks);
        EXPECT_EQ(cancels, c.cancels);
        // A second round of turns catches a handler queued twice: for "Keep Both" the counts must
        // stay 0 and 1, sum 1.
        LaterTurns();
        EXPECT_EQ(oks + cancels, 1) << "exactly one handler, once";
    }
}

// Calling an empty handler would throw, and the throw would leave a trace
// report (as AHandlerThatThrowsIsLoggedAndTheLoopGoesOn shows): none is
// written, and each sheet closes.
TEST_F(LudraControllerTest, EmptyHandlersAreNotCalled)
{
    const auto before = core_test::WrittenReports();
    // QPointer turns null when the sheet is deleted, so the visibility check at the end can accept
    // a sheet that is gone as well as one that is only hidden.
    QPointer<QMessageBox> confirm = LudraController::ConfirmAlertSheet(&window, "Go on?", std::nullopt, "Go",
                                                                       std::nullopt, std::nullopt, nullptr, nullptr);
    EXPECT_EQ(confirm->informativeText(), "");
    EXPECT_FALSE(confirm->property("ludraHelpAnchor").isValid());
    Button(*confirm, "Cancel")->click();
    LaterTurns();
    // A sheet takes one answer, so the empty confirm handler needs a sheet of its own beside the
    // empty cancel handler.
    QPointer<QMessageBox> other = LudraController::ConfirmAlertSheet(&window, "Go on?", std::nullopt, "Go",
                                                                     std::nullopt, std::nullopt, nullptr, nullptr);
    Button(*other, "Go")->click();
    LaterTurns();
    QPointer<QMessageBox> error =
        LudraController::ErrorAlertSheet(&window, "It failed.", std::nullopt, std::nullopt, nullptr);
    Button(*error, "OK")->click();
    LaterTurns();
    for (const auto& sheet : {confirm, other, error}) EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());
    EXPECT_EQ(core_test::NewReports(before).size(), 0u);
}

TEST_F(LudraControllerTest, ErrorSheetIsInformationalWithOneOKButton)
{
    int oks = 0;
    QMessageBox* sheet = LudraController::ErrorAlertSheet(&window, "The upload failed.", std::nullopt,
                                                          std::nullopt, [&] { ++oks; });
    EXPECT_EQ(sheet->icon(), QMessageBox::Information);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(Titles(*sheet), QStringList{"OK"});
    EXPECT_EQ(sheet->informativeText(), "");
    Button(*sheet, "OK")->click();
    EXPECT_EQ(oks, 0);
    LaterTurns();
    EXPECT_EQ(oks, 1);
    LaterTurns();
    EXPECT_EQ(oks, 1);
}

TEST_F(LudraControllerTest, TheCoresErrorSheetIsTheSameSheet)
{
    int oks = 0;
    // This call hands back no sheet, so the test has to find it among the children of the window.
    ErrorAlertSheet(ToWindowRef(&window), "The listing failed.", std::string("The server closed the connection."),
                    std::string("Messages:PasswordInTheClear"), [&] { ++oks; });
    QMessageBox* sheet = nullptr;
    for (auto* box : window.findChildren<QMessageBox*>()) {
        // Only a visible box counts, since a closed one may still be a child of the window until
        // it is deleted.
        if (box->isVisible()) sheet = box;
    }
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->icon(), QMessageBox::Information);
    EXPECT_EQ(sheet->objectName(), "alert");
    Button(*sheet, "OK")->click();
    LaterTurns();
    EXPECT_EQ(oks, 1);
}

TEST_F(LudraControllerTest, TwoSheetsOnTwoWindowsKeepTheirOwnHandlers)
{
    QWidget other;
    other.show();
    std::vector<std::string> ran;
    QMessageBox* first = LudraController::ConfirmAlertSheet(
        &window, "First?", std::nullopt, "OK", std::nullopt, std::nullopt, [&] { ran.push_back("first ok"); },
        [&] { ran.push_back("first cancel"); });
    QMessageBox* second = LudraController::ConfirmAlertSheet(
        &other, "Second?", std::nullopt, "OK", std::nullopt, std::nullopt, [&] { ran.push_back("second ok"); },
        [&] { ran.push_back("second cancel"); });
    // Answered in the opposite order to opening: if both sheets shared one place for handlers, the
    // second would have replaced those of the first and "first ok" would be missing.
    Button(*second, "Cancel")->click();
    LaterTurns();
    Button(*first, "OK")->click();
    LaterTurns();
    EXPECT_EQ(ran, (std::vector<std::string>{"second cancel", "first ok"}));
}

TEST_F(LudraControllerTest, AHandlerThatThrowsIsLoggedAndTheLoopGoesOn)
{
    int after = 0;
    const auto before = core_test::WrittenReports();
    QMessageBox* sheet = LudraController::ErrorAlertSheet(&window, "Broken.", std::nullopt, std::nullopt,
                                                          [] { throw std::runtime_error("handler failed"); });
    Button(*sheet, "OK")->click();
    LaterTurns();
    const auto reports = core_test::NewReports(before);
    // Stops the test here on any other count, because front() on an empty list is undefined.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(core_test::FileText(reports.front()).find("handler failed"), std::string::npos);
    // A second sheet whose handler still runs shows that the exception did not end event delivery.
    sheet = LudraController::ErrorAlertSheet(&window, "Next.", std::nullopt, std::nullopt, [&] { ++after; });
    Button(*sheet, "OK")->click();
    LaterTurns();
    EXPECT_EQ(after, 1);
}

TEST_F(LudraControllerTest, HelpAnchorsOpenTheirSectionOrTheIndex)
{
    std::vector<QUrl> opened;
    SetHelpURLOpener([&](const QUrl& url) { opened.push_back(url); });
    // An anchor is a page and a section joined by a colon: "FAQ:PasswordFAQ" opens FAQ.html at
    // PasswordFAQ. When either half is unknown or the colon is missing, the index opens with no
    // fragment.
    const struct {
        const char* anchor;
        const char* page;
        const char* fragment;
    } cases[] = {
        {"FAQ:PasswordFAQ", "FAQ.html", "PasswordFAQ"},
        {"Messages:SFTPHostIdentity", "Messages.html", "SFTPHostIdentity"},
        {"Concepts:URLs", "Concepts.html", "URLs"},
        {"FAQ:NoSuchSection", "index.html", ""},
        {"NoSuchBook:PasswordFAQ", "index.html", ""},
        {"../help/FAQ:PasswordFAQ", "index.html", ""},
        {"FAQ:Password\"FAQ", "index.html", ""},
        {"PasswordFAQ", "index.html", ""},
        {"", "index.html", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.anchor);
        // Emptied for each anchor, so a size of one means exactly one page opened for this case.
        opened.clear();
        LudraController::sharedController().displayHelpAnchor(QString::fromUtf8(c.anchor));
        ASSERT_EQ(opened.size(), 1u);
        const QUrl& url = opened.front();
        EXPECT_TRUE(url.isLocalFile());
        EXPECT_EQ(QFileInfo(url.toLocalFile()).fileName(), c.page);
        EXPECT_TRUE(QFileInfo::exists(url.toLocalFile()));
        EXPECT_EQ(url.fragment(), c.fragment);
    }
    opened.clear();
    LudraController::sharedController().displayHelpAnchor("FAQ:PasswordFAQ");
    ASSERT_EQ(opened.size(), 1u);
    // The whole text is checked too, as a "#" taken as part of the path would be written %23 and
    // the section would be lost.
    EXPECT_TRUE(opened.front().toString().endsWith("FAQ.html#PasswordFAQ")) << opened.front().toString().toStdString();
    // The recorder refers to the local vector, so it must be removed before that vector goes out
    // of scope.
    SetHelpURLOpener(nullptr);
}

}  // namespace
