// What the engine puts before the user through a transfer window, offscreen:
// the preview that follows the selection, the refresh button's rule and
// hover image, the server's error sheet, the server-messages window that
// the user closes, and the long-name window shown without a transfer window.
#include "transfer_window_test_support.h"

#include "core/error.h"
#include "core/services_text_window.h"
#include "core/transcript.h"
#include "engine/window/window_states.h"
#include "prefs/preferences_table.h"
#include "support/engine/engine_fakes.h"
#include "support/recording_action_engine.h"
#include "support/scoped_preference.h"
#include "ui/icon.h"
#include "ui/ludra_controller.h"
#include "ui/text_window_controller.h"
#include "ui/transfer/file_list_model.h"
#include "ui/transfer/quick_look_glue.h"
#include "ui/transfer/sheets.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <gmock/gmock.h>

using namespace transfer_test;
using ::testing::Contains;
using ::testing::Each;
using ::testing::IsEmpty;

namespace {

using test_support::ScopedPreference;

// Drives transfer windows through simulated mouse and key events, then checks their widgets and
// the actions that reach a recording engine. The fixture opens one window for each of its tests
// and merges three entries into its file list. Each of those tests first stores the window's id,
// which teardown needs, and then moves the window between states by connecting it or setting a
// state directly. Checks on recorded actions depend on order, since each Take() is expected to
// return only what came after the previous one. The last test works without the fixture.
QImage Pixels(const QIcon& icon) { return icon.pixmap(32, 32).toImage(); }

class WindowGlueSheetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureTransferWindows();
        ASSERT_EQ(NewTransferWindow("test", &tw), 0);
        window = ControllerOf(tw);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        CodedFFnameList arrived;
        for (const CodedFFname& entry : {Entry("a.txt"), Entry("b.png"), Entry("folder", FOLDER_FF_CODE)})
            arrived.Append(entry);
        GetTransferWindowGlue().MergeListingEntries(tw, arrived);
    }
    // The pointer is followed only if the id still finds a window, since a test may have closed
    // it. Resetting the state matters because a window closed while busy asks the user first, and
    // nobody would answer here.
    void TearDown() override
    {
        if (IsQuickLookShowing()) CloseQuickLook();
        if (TransferWindowFromID(id) != nullptr) tw->ludra_state = WindowState::NOT_CONNECTED;
        CloseAll();
    }
    // A click on the row of the entry, as a person selects it.
    void ClickRow(const std::string& name)
    {
        // FindByName counts from 1 and the model's coded index from 0, hence the subtraction.
        // RowForCodedIndex then gives the row on screen, which may differ from the list position.
        const int coded = tw->file_list->FindByName(name, true) - 1;
        const QModelIndex index = window->Model().index(window->Model().RowForCodedIndex(coded), 0);
        QTest::mouseClick(window->Table().viewport(), Qt::LeftButton, {}, window->Table().visualRect(index).center());
    }
    QToolButton* RefreshButton() const { return window->findChild<QToolButton*>("refreshButton"); }
    // The error alerts on the window.
    int ErrorSheets() const
    {
        int count = 0;
        // findChildren also returns hidden boxes and those nested deeper, so visibility is tested
        // too. A box without the property yields false and is not counted.
        for (QMessageBox* box : window->findChildren<QMessageBox*>())
            if (box->isVisible() && box->property(kErrorAlertProperty).toBool()) ++count;
        return count;
    }
    static void ReportServerError(TransferWindow* on, const std::string& reply)
    {
        try {
            // The glue receives only the window, so the error has to be the exception being
            // handled at the time of the call. That is why it is really thrown and the call sits
            // inside the catch block.
            throw TransferWindowError{DomainError::FromOSStatus(-36), reply, false, on};
        } catch (...) {
            GetTransferWindowGlue().HandleWindowException(on);
        }
    }

    TransferWindow* tw = nullptr;
    TransferWindowController* window = nullptr;
    // Stays 0 until the test body sets it, so teardown does not touch the window's state after a
    // failed SetUp.
    uint32_t id = 0;
    test_support::RecordingActionEngine engine;
};

TEST_F(WindowGlueSheetsTest, AnOpenPreviewFollowsTheSelectionWhileTheWindowIsAtRest)
{
    id = tw->window_id;
    test_support::ConnectTestWindow(tw);
    ClickRow("a.txt");
    EXPECT_THAT(engine.Take(), IsEmpty()) << "no preview is open";

    OpenQuickLook({});
    ASSERT_TRUE(IsQuickLookShowing());
    ClickRow("b.png");
    // The expected row is FindByName's result unchanged, counted from 1: if it returns 2, the text
    // ends in "rows {2}", while ClickRow uses coded index 1 for the same entry.
    const std::string previewB = "selection 5 0x10 rows {" + std::to_string(tw->file_list->FindByName("b.png", true)) + "}";
    EXPECT_THAT(engine.Take(), Contains(previewB));
    // Select All previews the current row, never the whole selection.
    QTest::keyClick(&window->Table(), Qt::Key_A, Qt::ControlModifier);
    // Each also passes on an empty list, so sending nothing and repeating the same preview are
    // both accepted; any other row fails.
    EXPECT_THAT(engine.Take(), Each(previewB));
    ClickRow("folder");
    EXPECT_THAT(engine.Take(), IsEmpty()) << "a folder has no preview";
    set_state(tw, WindowState::GETTING_LIST);
    // The selection moves from the folder to a file that can be previewed, so only the busy state
    // can explain the silence.
    ClickRow("a.txt");
    EXPECT_THAT(engine.Take(), IsEmpty()) << "a busy window changes nothing";
}

TEST_F(WindowGlueSheetsTest, RefreshIsOffWhenNotConnectedAndWhileBusyAndLightsOnlyWhenItCanBePressed)
{
    id = tw->window_id;
    QToolButton* refresh = RefreshButton();
    ASSERT_NE(refresh, nullptr);
    EXPECT_FALSE(refresh->isEnabled()) << "not connected";
    const QImage plain = Pixels(Utilities::LoadBundleImage("arrow-clockwise-plain"));
    const QImage lit = Pixels(Utilities::LoadBundleImage("arrow-clockwise-mouseover"));
    // If both pictures were equal, or both failed to load, the hover checks below would prove
    // nothing.
    ASSERT_NE(plain, lit);
    QTest::mouseMove(refresh);
    EXPECT_EQ(Pixels(refresh->icon()), plain) << "a disabled button does not light up";
    // The pointer must leave first, so that the next move onto the button is a new entry.
    QTest::mouseMove(window->Table().viewport());

    test_support::ConnectTestWindow(tw);
    EXPECT_TRUE(refresh->isEnabled()) << "idle";
    QTest::mouseMove(refresh);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Pixels(refresh->icon()) == lit; }, 2000));
    QTest::mouseMove(window->Table().viewport());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Pixels(refresh->icon()) == plain; }, 2000))
        << "leaving restores the plain arrow";

    set_state(tw, WindowState::GETTING_LIST);
    EXPECT_FALSE(refresh->isEnabled()) << "busy";
    // Discards whatever connecting and the state change recorded, leaving only the click to be
    // judged.
    engine.Take();
    QTest::mouseClick(refresh, Qt::LeftButton);
    EXPECT_THAT(engine.Take(), IsEmpty()) << "a click on the disabled button does nothing";
    {
        ScopedPreference<bool> async(PowerUserAsync, true);
        state_kind_changed(tw);
        EXPECT_TRUE(refresh->isEnabled()) << "busy, with \"PowerUserAsync\"";
    }
    // The scoped preference has just been restored, and the button's rule has to run again to take
    // that in.
    state_kind_changed(tw);
    EXPECT_FALSE(refresh->isEnabled());
}

TEST_F(WindowGlueSheetsTest, AServerErrorWaitsForTheOneOnScreenOrComesOverAnotherSheetAsAnAlert)
{
    id = tw->window_id;
    test_support::ConnectTestWindow(tw);
    ReportServerError(tw, "550 first");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ErrorSheets() == 1; }, 5000));
    // A second error while the first is read is dropped: no second sheet,
    // and no alert that would stop the program until answered.
    int alerts = 0;
    // An application-modal alert would block the test inside its own event loop. The timer still
    // fires there, counts the alert and dismisses it; window-modal sheets are left alone.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto* modal = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            modal != nullptr && modal->windowModality() == Qt::ApplicationModal) {
            ++alerts;
            modal->done(0);
        }
    });
    guard.start(20);
    // Nor does it bring its window forward: another window the user went to
    // meanwhile stays the active one.
    TransferWindow* other = nullptr;
    ASSERT_EQ(NewTransferWindow("other", &other), 0);
    TransferWindowController* front = ControllerOf(other);
    front->activateWindow();
    // The other window must already be active, or the later check could not tell whether the error
    // took the focus away.
    ASSERT_TRUE(QTest::qWaitForWindowActive(front));
    ReportServerError(tw, "550 second");
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(ErrorSheets(), 1);
    EXPECT_EQ(alerts, 0);
    EXPECT_EQ(QApplication::activeWindow(), front);
    for (QMessageBox* box : window->findChildren<QMessageBox*>())
        if (box->isVisible()) box->findChild<QPushButton*>("firstButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ErrorSheets() == 0; }, 5000));

    // Over a sheet that is not an error the error comes as an alert.
    ShowEnterLongNameSheet(window, "Go to the folder:", "", 0, 0, "", nullptr, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return TransferWindowHasSheet(tw); }, 5000));
    ReportServerError(tw, "550 third");
    // No wait is needed: the alert holds up ReportServerError until the timer has dismissed it, so
    // the count is already 1 on return.
    EXPECT_EQ(alerts, 1);
    guard.stop();
}

TEST_F(WindowGlueSheetsTest, AClosedMessagesWindowIsLetGoAndTheNextMessageOpensANewOne)
{
    id = tw->window_id;
    TextWindowRef::Open(tw->message_window.emplace(), "127.0.0.1 messages", true, true);
    ASSERT_TRUE(*tw->message_window);
    // A copy of the reference, kept to look up the closed window after the record's own reference
    // has become empty.
    const TextWindowRef shown = *tw->message_window;
    EXPECT_EQ(TransferWindowForTextWindow(shown), tw);
    EXPECT_EQ(TransferWindowForTextWindow(GetTranscriptWindow()), nullptr);
    QWidget* messages = shown.controller()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(messages));
    messages->close();  // as the window's close button does
    // The optional itself keeps its value; it is the reference inside that turns false.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !*tw->message_window; }, 5000));
    EXPECT_EQ(TransferWindowForTextWindow(shown), nullptr);
}

TEST(LongNameWindowTest, ARefusedTextStaysForTheUserAndCancelAsksNothing)
{
    EnsureTransferWindows();
    std::vector<std::string> asked;
    bool acceptNext = false;
    // The callback's result decides the dialog's fate: false keeps it open with its text, true
    // closes it. It captures locals by reference, so the dialog must be gone before the test ends.
    ShowEnterLongNameWindow("Get items at URL:", [&](const std::string& text) {
        asked.push_back(text);
        return acceptNext;
    });
    QDialog* dialog = nullptr;
    // The assignment inside the condition is intended: it keeps the dialog found and ends the wait
    // once it is not null.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())); },
                                5000));
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    auto* field = dialog->findChild<QLineEdit*>("nameTextField");
    auto* ok = dialog->findChild<QPushButton*>("okButton");
    ASSERT_TRUE(field != nullptr && ok != nullptr);
    EXPECT_FALSE(ok->isEnabled()) << "nothing typed yet";
    QTest::keyClicks(field, "sftp://host/file");
    EXPECT_TRUE(ok->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(asked, std::vector<std::string>{"sftp://host/file"});
    EXPECT_TRUE(dialog->isVisible()) << "a refused text asks again";
    EXPECT_EQ(field->text(), "sftp://host/file");

    acceptNext = true;
    // The refused text is still in the field, so Return submits it a second time, making two calls
    // in all.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(asked.size(), 2u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == nullptr; }, 5000));

    ShowEnterLongNameWindow("Get items at URL:", [&](const std::string& text) {
        asked.push_back(text);
        return true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())); },
                                5000));
    // Typing first makes the text one that could be accepted. Had Escape submitted it, the
    // callback would have raised the count from 2 to 3.
    QTest::keyClicks(dialog->findChild<QLineEdit*>("nameTextField"), "x");
    QTest::keyClick(dialog->findChild<QLineEdit*>("nameTextField"), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == nullptr; }, 5000));
    EXPECT_EQ(asked.size(), 2u) << "Cancel asks nothing";
}

}  // namespace
