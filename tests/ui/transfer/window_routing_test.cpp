// Which window a command goes to, the limit of 256 windows, closing a busy
// window and quitting while windows are busy.
#include "transfer_window_test_support.h"

#include "core/error_handler.h"
#include "engine/window/window_states.h"
#include "model/protocol.h"
#include "support/engine/engine_fakes.h"
#include "ui/transfer/quit_question.h"

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

#include <optional>
#include <stdexcept>
#include <vector>

using namespace transfer_test;

namespace {

class WindowRoutingTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureTransferWindows(); }
    void TearDown() override
    {
        for (TransferWindowController* window : TransferWindowsInOrder())
            if (TransferWindow* tw = window->Record()) tw->ludra_state = WindowState::NOT_CONNECTED;
        CloseAll();
    }
    static TransferWindow* Open(const std::string& title = "test")
    {
        TransferWindow* tw = nullptr;
        EXPECT_EQ(NewTransferWindow(title, &tw), 0);
        return tw;
    }
    static RemoteItemSpec At(const std::string& path)
    {
        return RemoteItemSpec(IProtocol::FTP, "127.0.0.1", 21, "tester", std::nullopt, path, nullptr);
    }
};

TEST_F(WindowRoutingTest, CommandsGoToTheWindowThatServesThemBest)
{
    // A fresh window that asked is used.
    TransferWindow* fresh = Open();
    EXPECT_EQ(RouteTransferWindow(At("/home/tester/"), 0, false, fresh, false, false), fresh);

    // A window already connected to the server at that folder takes it,
    // whichever window asked.
    TransferWindow* connected = Open();
    test_support::ConnectTestWindow(connected);
    EXPECT_EQ(RouteTransferWindow(At("/home/tester/"), 0, false, nullptr, false, false), connected);
    // On the same server elsewhere, the connected window is still used.
    EXPECT_EQ(RouteTransferWindow(At("/srv/other/"), 0, false, nullptr, false, false), connected);

    // Another server: the fresh window, not the connected one.
    const RemoteItemSpec elsewhere(IProtocol::FTP, "127.0.0.2", 21, "tester", std::nullopt, "/", nullptr);
    EXPECT_EQ(RouteTransferWindow(elsewhere, 0, false, nullptr, false, false), fresh);

    // Asked for a new window: a new one, titled with the host.
    const size_t before = TransferWindowsInOrder().size();
    TransferWindow* opened = RouteTransferWindow(elsewhere, 0, false, connected, true, false);
    EXPECT_NE(opened, fresh);
    EXPECT_NE(opened, connected);
    EXPECT_EQ(TransferWindowsInOrder().size(), before + 1);
    EXPECT_EQ(ControllerOf(opened)->windowTitle(), "127.0.0.2[*]");
}

TEST_F(WindowRoutingTest, AFreshWindowIsTakenOnlyWhileItsConnectSheetIsUnchanged)
{
    TransferWindow* fresh = Open();
    const RemoteItemSpec elsewhere(IProtocol::FTP, "127.0.0.2", 21, "tester", std::nullopt, "/", nullptr);
    // A sheet that says whether it was changed, as the connect sheet does.
    auto* sheet = new QDialog(ControllerOf(fresh));
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setProperty("isDirty", false);
    sheet->show();
    EXPECT_EQ(RouteTransferWindow(elsewhere, 0, false, nullptr, false, false), fresh);
    sheet->setProperty("isDirty", true);
    TransferWindow* other = RouteTransferWindow(elsewhere, 0, false, nullptr, false, false);
    EXPECT_NE(other, fresh) << "what the user typed is not taken over";
    // Any other sheet keeps the window too.
    sheet->setProperty("isDirty", QVariant());
    EXPECT_NE(RouteTransferWindow(elsewhere, 0, false, nullptr, false, false), fresh);
    delete sheet;
}

TEST_F(WindowRoutingTest, The257thWindowFailsAndChangesNoSlot)
{
    std::vector<TransferWindow*> windows;
    while (windows.size() < size_t(kTransferWindowCount)) {
        TransferWindow* tw = nullptr;
        if (NewTransferWindow("many", &tw) != 0) break;
        windows.push_back(tw);
    }
    ASSERT_EQ(windows.size(), size_t(kTransferWindowCount));
    std::vector<uint32_t> ids;
    for (int slot = 0; slot < kTransferWindowCount; ++slot) ids.push_back(twinds[slot].window_id);
    TransferWindow* none = nullptr;
    EXPECT_EQ(NewTransferWindow("one too many", &none), -108);
    EXPECT_EQ(none, nullptr);
    for (int slot = 0; slot < kTransferWindowCount; ++slot) EXPECT_EQ(twinds[slot].window_id, ids[size_t(slot)]);
    // Closing one frees its slot with a new id.
    const uint32_t oldID = windows.front()->window_id;
    CloseTransferWindowChain(windows.front());
    EXPECT_EQ(TransferWindowFromID(oldID), nullptr);
    EXPECT_EQ(NewTransferWindow("again", &none), 0);
}

// Work that a window's parts set up while the window is built keeps the
// deferred error handler of that moment: its later failure shows on that
// window, as a drop's failure does.
TEST_F(WindowRoutingTest, AFailureOfWorkSetUpWhileTheWindowIsBuiltShowsOnIt)
{
    struct DeferredHandlerAtShow final : QObject {
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show && qobject_cast<TransferWindowController*>(watched) != nullptr)
                handler = ErrorHandler::GetDeferred();
            return false;
        }
        std::optional<ErrorHandler> handler;
    } atShow;
    qApp->installEventFilter(&atShow);
    TransferWindow* tw = Open("built");
    qApp->removeEventFilter(&atShow);
    ASSERT_TRUE(atShow.handler.has_value());
    {
        const ScopedErrorHandler later(*atShow.handler);
        try {
            throw std::runtime_error("the folder could not be watched");
        } catch (...) {
            HandleCurrentException();
        }
    }
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QMessageBox* box : ControllerOf(tw)->findChildren<QMessageBox*>())
            if (box->isVisible()) alert = box;
        return alert != nullptr;
    }, 5000));
    EXPECT_TRUE((alert->text() + alert->informativeText()).contains("the folder could not be watched"))
        << (alert->text() + " | " + alert->informativeText()).toStdString();
    alert->reject();
}

// Clicks `answer` in the busy question on the window once it is up.
bool AnswerBusyQuestion(TransferWindowController* window, const QString& answer)
{
    QMessageBox* box = nullptr;
    if (!QTest::qWaitFor([&] {
            for (QMessageBox* candidate : window->findChildren<QMessageBox*>())
                if (candidate->isVisible()) box = candidate;
            return box != nullptr;
        }, 5000))
        return false;
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == answer) {
            button->click();
            return true;
        }
    }
    return false;
}

TEST_F(WindowRoutingTest, QuitAsksAboutEachBusyWindowInTurn)
{
    TransferWindow* first = Open("first");
    TransferWindow* second = Open("second");
    for (TransferWindow* tw : {first, second}) tw->ludra_state = WindowState::GET_RETRIEVING;
    EXPECT_TRUE(QuitRequiresInteraction());
    std::optional<bool> quit;
    ApplicationShouldTerminate([&](bool answer) { quit = answer; });
    // The front window is asked about first: "second" opened last.
    TransferWindowController* front = ControllerOf(second);
    const uint32_t frontID = front->WindowID();
    ASSERT_TRUE(AnswerBusyQuestion(front, "Close"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return TransferWindowFromID(frontID) == nullptr; }, 5000));
    ASSERT_TRUE(AnswerBusyQuestion(ControllerOf(first), "Cancel"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return quit.has_value(); }, 5000));
    EXPECT_FALSE(*quit);
    EXPECT_TRUE(first->window_open);

    // With no busy window the answer is yes at once.
    first->ludra_state = WindowState::IDLE;
    quit.reset();
    ApplicationShouldTerminate([&](bool answer) { quit = answer; });
    EXPECT_EQ(quit, true);
}

TEST_F(WindowRoutingTest, BusyWindowAsksBeforeClosing)
{
    TransferWindow* tw = Open();
    tw->ludra_state = WindowState::GET_RETRIEVING;
    TransferWindowController* window = ControllerOf(tw);
    window->close();
    ASSERT_TRUE(AnswerBusyQuestion(window, "Cancel"));
    QTest::qWait(50);
    EXPECT_TRUE(tw->window_open);
    window->close();
    const uint32_t id = tw->window_id;
    ASSERT_TRUE(AnswerBusyQuestion(window, "Close"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return TransferWindowFromID(id) == nullptr; }, 5000));
}

}  // namespace
