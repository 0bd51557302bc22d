// The pointer over a transfer window's list follows the window's state: the
// plain runner for downloads and listings, the mirrored runner for uploads,
// the arrow again when the window goes idle, and nothing at all while the
// pointer is elsewhere.
#include "transfer_window_test_support.h"

#include "engine/window/window_states.h"
#include "prefs/preferences_table.h"
#include "platform/run_loop.h"
#include "ui/cursor.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include <chrono>
#include <optional>

namespace {

using namespace transfer_test;

// The hot spot of the cursor shown; none while the arrow shows.
std::optional<QPoint> ShownHotSpot()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    if (cursor == nullptr) return std::nullopt;
    return cursor->hotSpot();
}

// A runner shows its first frame at its first tick on the main run loop.
std::optional<QPoint> HotSpotShownSoon(const std::optional<QPoint>& expected)
{
    platform::RunLoop::Main().runUntil([&] { return ShownHotSpot() == expected; }, std::chrono::seconds(5));
    return ShownHotSpot();
}

class BusyCursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureTransferWindows();
        RunnerSpeed.Set(20);
        ASSERT_EQ(NewTransferWindow("busy", &tw), 0);
        window = ControllerOf(tw);
    }
    void TearDown() override
    {
        Utilities::Cursor::Arrow().Set();
        CloseAll();
    }
    // The window's state as the engine's set_state leaves it, without the
    // engine's steps (no server here): the glue's hook after the change.
    void SetState(int16_t state)
    {
        tw->ludra_state = state;
        GetTransferWindowGlue().UpdateBusyCursor(tw);
    }
    void Pointer(QEvent::Type type)
    {
        QEvent event(type);
        QCoreApplication::sendEvent(window->Table().viewport(), &event);
    }

    TransferWindow* tw = nullptr;
    TransferWindowController* window = nullptr;
};

TEST_F(BusyCursorTest, TheRunnerFollowsTheStateWhileThePointerIsOverTheList)
{
    SetState(WindowState::IDLE);
    Pointer(QEvent::Enter);
    EXPECT_TRUE(tw->mouse_inside);
    EXPECT_EQ(ShownHotSpot(), std::nullopt) << "an idle window keeps the arrow";

    const struct {
        int16_t state;
        std::optional<QPoint> hotSpot;
        double interval;
    } states[] = {
        {111, QPoint(1, 8), 0.05},   // a download: the plain runner
        {105, QPoint(1, 8), 0.05},   // a listing
        {113, QPoint(23, 8), 0.05},  // an upload: the mirrored runner
        {130, QPoint(23, 8), 0.05},  // a recursive upload
        {178, QPoint(23, 8), 0.05},  // a mirror upload's stray deletion
        {WindowState::IDLE, std::nullopt, -1.0},
    };
    for (const auto& s : states) {
        SCOPED_TRACE(s.state);
        SetState(s.state);
        EXPECT_EQ(HotSpotShownSoon(s.hotSpot), s.hotSpot);
        EXPECT_DOUBLE_EQ(Utilities::AnimatedCursor::RunningInterval(), s.interval);
    }
}

TEST_F(BusyCursorTest, AWindowThePointerIsNotOverLeavesTheCursorAlone)
{
    Pointer(QEvent::Enter);
    SetState(111);
    ASSERT_EQ(HotSpotShownSoon(QPoint(1, 8)), QPoint(1, 8));
    Pointer(QEvent::Leave);
    EXPECT_FALSE(tw->mouse_inside);
    EXPECT_EQ(ShownHotSpot(), std::nullopt) << "leaving shows the arrow";
    SetState(113);
    EXPECT_EQ(ShownHotSpot(), std::nullopt);
    // Coming back shows the cursor of the state the window is in.
    Pointer(QEvent::Enter);
    EXPECT_EQ(HotSpotShownSoon(QPoint(23, 8)), QPoint(23, 8));
}

// Control held, whatever the state, shows the contextual-menu arrow (hot
// spot 1, 1); released, the state's own cursor comes back. The key goes
// through the window system, as a person's does, so the modifiers Qt reports
// are the ones the cursor reads.
TEST_F(BusyCursorTest, ControlHeldShowsTheContextualMenuArrow)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QWindow* handle = window->windowHandle();
    ASSERT_NE(handle, nullptr);
    Pointer(QEvent::Enter);
    SetState(111);
    ASSERT_EQ(HotSpotShownSoon(QPoint(1, 8)), QPoint(1, 8));

    QTest::keyPress(handle, Qt::Key_Control, Qt::ControlModifier);
    ASSERT_TRUE(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier));
    for (const int16_t state : {int16_t(111), int16_t(113), int16_t(WindowState::IDLE)}) {
        SCOPED_TRACE(state);
        SetState(state);
        EXPECT_EQ(HotSpotShownSoon(QPoint(1, 1)), QPoint(1, 1));
    }
    // A window the pointer is not over is left alone, Control or not.
    Pointer(QEvent::Leave);
    SetState(113);
    EXPECT_EQ(ShownHotSpot(), std::nullopt);
    Pointer(QEvent::Enter);
    EXPECT_EQ(HotSpotShownSoon(QPoint(1, 1)), QPoint(1, 1));

    QTest::keyRelease(handle, Qt::Key_Control, Qt::NoModifier);
    ASSERT_FALSE(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier));
    SetState(113);
    EXPECT_EQ(HotSpotShownSoon(QPoint(23, 8)), QPoint(23, 8));
}

}  // namespace
