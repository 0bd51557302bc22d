// The cursors that are shown: theme cursors by number, image cursors drawn
// through a transform, and the one running animation with its frame timing,
// restarts and stops.
#include "ui/cursor.h"

#include "core/error.h"
#include "platform/run_loop.h"
#include "system/file_ref.h"
#include "support/test_home.h"
#include "ui/ui_test_support.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

using Utilities::AnimatedCursor;
using Utilities::Cursor;

// The shape shown now; the arrow when no override cursor is in place.
Qt::CursorShape ShownShape()
{
    // Qt returns null when no override cursor is on its stack, and the plain arrow is represented
    // by exactly that state.
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor != nullptr ? cursor->shape() : Qt::ArrowCursor;
}

class CursorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui_test::EnsureApplication(); }
    // The override cursor belongs to the whole application, so it is taken away after each test to
    // keep it from showing up in the next one.
    void TearDown() override { Cursor::Arrow().Set(); }
};

TEST_F(CursorTest, ThemeNumbersShowTheirCursorsAndUnknownNumbersTheArrow)
{
    const struct {
        uint32_t number;
        Qt::CursorShape shape;
    } cases[] = {
        {0, Qt::ArrowCursor},        {1, Qt::DragCopyCursor},     {2, Qt::DragLinkCursor},
        {3, Qt::BitmapCursor},       {4, Qt::IBeamCursor},        {5, Qt::CrossCursor},
        {6, Qt::ArrowCursor},        {7, Qt::ArrowCursor},        {8, Qt::ClosedHandCursor},
        {9, Qt::OpenHandCursor},     {10, Qt::PointingHandCursor}, {12, Qt::ArrowCursor},
        {15, Qt::SizeHorCursor},     {17, Qt::SizeHorCursor},     {18, Qt::ForbiddenCursor},
        {19, Qt::SizeVerCursor},     {21, Qt::SizeVerCursor},     {22, Qt::ArrowCursor},
        {23, Qt::ArrowCursor},       {0xFFFFFFFF, Qt::ArrowCursor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        // Many numbers in the table end in the arrow. Starting from the I-beam proves that the
        // second Set really changed the cursor, since otherwise a Set that did nothing would pass
        // for them.
        Cursor(4).Set();  // something other than the arrow first
        Cursor(c.number).Set();
        EXPECT_EQ(ShownShape(), c.shape);
    }
}

TEST_F(CursorTest, ArrowRemovesTheOverrideSoWidgetsShowTheirOwnCursors)
{
    Cursor::ContextualMenuArrow().Set();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    // A pixmap that is not null shows that this cursor is drawn from an image and is not one of
    // Qt's standard shapes.
    EXPECT_FALSE(QGuiApplication::overrideCursor()->pixmap().isNull());
    Cursor::Arrow().Set();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    Cursor::Arrow().Set();  // a second arrow pops nothing that is not ours
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(CursorTest, ImageCursorIsDrawnThroughTheTransformWithItsHotSpot)
{
    // A 24-pixel-wide frame with one marked pixel at x 2, y 3.
    const auto folder = test_support::MakeScratchFolder();
    const std::string path = (folder / "frame.png").string();
    QImage frame(24, 16, QImage::Format_ARGB32);
    frame.fill(Qt::transparent);
    frame.setPixelColor(2, 3, Qt::red);
    ASSERT_TRUE(frame.save(QString::fromStdString(path)));
    const Utilities::FileRef file(path, false);

    // Qt applies the operation added last to a point first, so x is negated and then moved by 24,
    // giving x' = 24 - x. The hot spot at 1 lands on 23. The marked pixel covers 2 to 3, which
    // becomes 21 to 22, so its new index is 21 and not 22.
    QTransform mirror;
    mirror.translate(24, 0);
    mirror.scale(-1, 1);
    const struct {
        const char* name;
        QTransform transform;
        QPoint marked;
        QPoint hotSpot;
    } cases[] = {
        {"identity", QTransform(), {2, 3}, {1, 8}},
        {"mirrored", mirror, {21, 3}, {23, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The hot spot is given with the vertical part first, v 8 and h 1, while the QPoint values
        // in the table are x before y, so the same spot reads {1, 8} there.
        Cursor(file, {.v = 8, .h = 1}, c.transform).Set();
        const QCursor* shown = QGuiApplication::overrideCursor();
        ASSERT_NE(shown, nullptr);
        const QImage image = shown->pixmap().toImage();
        EXPECT_EQ(image.size(), QSize(24, 16));
        EXPECT_EQ(image.pixelColor(c.marked), QColor(Qt::red));
        // This works out the place the mark has in the other case: 21 for identity and 2 for
        // mirrored. That pixel has to be transparent, so an image holding the mark at both places
        // would fail.
        EXPECT_EQ(image.pixelColor(2 + 21 - c.marked.x(), 3).alpha(), 0);
        EXPECT_EQ(shown->hotSpot(), c.hotSpot);
    }
}

TEST_F(CursorTest, ImageCursorOfAMissingFileRaisesAndOfAnUnreadableImageShowsTheArrow)
{
    const auto folder = test_support::MakeScratchFolder();
    test_support::WriteFile(folder / "gone.png", "x");
    test_support::WriteFile(folder / "not-an-image.png", "plain text");
    // The reference is made while the file still exists and the file is removed afterwards, so the
    // error must come from making the cursor and not from making the reference.
    const Utilities::FileRef gone((folder / "gone.png").string(), false);
    std::filesystem::remove(folder / "gone.png");
    try {
        Cursor(gone, {0, 0});
        ADD_FAILURE() << "no error for a missing file";
    } catch (const OSError& error) {
        EXPECT_EQ(error.GetCode(), -43);
    }

    // Unlike the missing file, a file that exists but holds no image must not throw here. The
    // problem only shows in Set, which falls back to the arrow and so removes the I-beam put up
    // before it.
    const Cursor unreadable(Utilities::FileRef((folder / "not-an-image.png").string(), false), {0, 0});
    Cursor(4).Set();
    unreadable.Set();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// ---- Animation ----

class AnimatedCursorTest : public CursorTest {
protected:
    void TearDown() override
    {
        // The animation is shared by the whole process and outlives the runner objects, so it is
        // stopped before the base class restores the arrow.
        AnimatedCursor::Stop();
        CursorTest::TearDown();
    }

    // Three frames told apart by their shapes.
    const Cursor mFrames[3] = {Cursor(1), Cursor(4), Cursor(5)};
    // Entry i is the shape that mFrames[i] shows, so the two arrays must be kept in the same
    // order.
    static constexpr Qt::CursorShape kShapes[3] = {Qt::DragCopyCursor, Qt::IBeamCursor, Qt::CrossCursor};
    static constexpr double kInterval = 0.05;
};

TEST_F(AnimatedCursorTest, FramesFollowInTurnWhenNineTenthsOfTheIntervalHavePassed)
{
    AnimatedCursor runner(mFrames, 3);
    runner.Start(kInterval);
    // AdvanceAt is given the time as an argument, so the tests choose the clock themselves and
    // need no waiting. Only the differences between the times matter.
    double last = 1000.0;
    runner.AdvanceAt(last);  // the first tick after Start always shows a frame
    EXPECT_EQ(ShownShape(), kShapes[0]);
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        // With an interval of 0.05 s a frame is due after 0.045 s; this tick comes after 0.0425 s
        // and must leave the previous frame in place.
        runner.AdvanceAt(last + 0.85 * kInterval);
        EXPECT_EQ(ShownShape(), kShapes[(step - 1) % 3]) << "an early tick shows nothing";
        // The next wait is counted from the tick that showed a frame, so last moves on only here
        // and not at the early tick.
        last = last + 0.9 * kInterval;
        runner.AdvanceAt(last);
        EXPECT_EQ(ShownShape(), kShapes[step % 3]);  // after the last frame, the first
    }
}

TEST_F(AnimatedCursorTest, StartingAnIdenticalAnimationLeavesTheRunningOneUndisturbed)
{
    AnimatedCursor runner(mFrames, 3);
    runner.Start(kInterval);
    runner.AdvanceAt(1000.0);
    // A second object with equal cursors and the same interval counts as the same animation, so
    // its Start must not replace the running one.
    AnimatedCursor sameCursors(mFrames, 3);
    sameCursors.Start(kInterval);
    // A restart would have shown a frame at once; the running one waits for its time.
    runner.AdvanceAt(1000.0 + 0.5 * kInterval);
    EXPECT_EQ(ShownShape(), kShapes[0]);
    runner.AdvanceAt(1000.0 + kInterval);
    EXPECT_EQ(ShownShape(), kShapes[1]);
}

TEST_F(AnimatedCursorTest, AnotherIntervalRestartsAndFramesContinueFromTheObjectsPosition)
{
    AnimatedCursor runner(mFrames, 3);
    runner.Start(kInterval);
    runner.AdvanceAt(1000.0);  // shows frame 0, next is frame 1
    // The same object with a different interval is a different animation. The tick that follows
    // comes only 0.005 s after the last frame, too early for either interval, so frame 1 can
    // appear only because of the restart.
    runner.Start(2 * kInterval);
    runner.AdvanceAt(1000.0 + 0.1 * kInterval);
    EXPECT_EQ(ShownShape(), kShapes[1]);
}

TEST_F(AnimatedCursorTest, SettingAPlainCursorOrStoppingEndsTheAnimation)
{
    // Stop leaves the frame shown last on the screen, which is why its rows expect the first
    // shape, while the Set rows expect the cursor that was set.
    const struct {
        const char* name;
        void (*end)();
        Qt::CursorShape shownAfter;
    } cases[] = {
        {"Set of the arrow", [] { Cursor::Arrow().Set(); }, Qt::ArrowCursor},
        {"Set of another cursor", [] { Cursor(10).Set(); }, Qt::PointingHandCursor},
        {"Stop", [] { AnimatedCursor::Stop(); }, kShapes[0]},
        {"Stop twice", [] { AnimatedCursor::Stop(); AnimatedCursor::Stop(); }, kShapes[0]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnimatedCursor runner(mFrames, 3);
        runner.Start(kInterval);
        runner.AdvanceAt(1000.0);
        c.end();
        EXPECT_EQ(ShownShape(), c.shownAfter);
        // Started again with the same cursors and interval, it starts anew:
        // a frame at once, where the old animation would still have waited.
        runner.Start(kInterval);
        runner.AdvanceAt(1000.0 + 0.1 * kInterval);
        // The position is kept in the runner and survives the end of the animation, so the new
        // start goes on with frame 1 and does not repeat frame 0.
        EXPECT_EQ(ShownShape(), kShapes[1]);
        AnimatedCursor::Stop();
    }
}

TEST_F(AnimatedCursorTest, AssignmentKeepsThePositionOnlyForTheSameCursors)
{
    AnimatedCursor source(mFrames, 3);
    source.Start(kInterval);
    source.AdvanceAt(1000.0);
    // A whole second is twenty intervals, yet one tick moves on by one frame only: frame 1 is
    // shown now and frame 2 is next.
    source.AdvanceAt(1001.0);  // source's next frame is 2
    AnimatedCursor::Stop();

    AnimatedCursor sameCursors(mFrames, 3);  // next frame 0
    // Both objects hold equal cursors, so the target keeps its own position 0; had it taken the
    // source's position, frame 2 would be shown below.
    sameCursors = source;
    sameCursors.Start(kInterval);
    sameCursors.AdvanceAt(1000.0);
    EXPECT_EQ(ShownShape(), kShapes[0]);
    AnimatedCursor::Stop();

    const Cursor others[2] = {Cursor(8), Cursor(9)};
    AnimatedCursor otherCursors(others, 2);
    // Here the cursors differ, so the target takes over the source's three cursors together with
    // its position, and the first tick shows frame 2.
    otherCursors = source;
    otherCursors.Start(kInterval);
    otherCursors.AdvanceAt(1000.0);
    EXPECT_EQ(ShownShape(), kShapes[2]);
}

TEST_F(AnimatedCursorTest, EmptySequenceIsAFailedAssertion)
{
    try {
        AnimatedCursor empty(mFrames, 0);
        ADD_FAILURE() << "an empty animation was made";
    } catch (const std::logic_error& error) {
        // The assertion is thrown as an exception whose text quotes the broken condition, so
        // finding that text rules out some other logic_error.
        EXPECT_NE(std::string(error.what()).find("not mCursors.empty()"), std::string::npos) << error.what();
    }
}

TEST_F(AnimatedCursorTest, TheMainRunLoopTimerShowsTheFrames)
{
    AnimatedCursor runner(mFrames, 3);
    runner.Start(0.01);
    int changes = 0;
    Qt::CursorShape seen = ShownShape();
    // Here no test code calls AdvanceAt; the frames must come from the timer while the loop runs.
    // Changes of shape are counted instead of particular frames, so a delayed tick does no harm,
    // and the ten seconds only bound the wait when nothing moves.
    const bool animated = platform::RunLoop::Main().runUntil(
        [&] {
            if (ShownShape() != seen) {
                seen = ShownShape();
                ++changes;
            }
            return changes >= 3;
        },
        std::chrono::seconds(10));
    EXPECT_TRUE(animated);
}

}  // namespace
