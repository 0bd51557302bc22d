// The runner of the busy cursor: the upload frames mirrored with their hot
// spot at (23, 8), a running animation that repeated calls leave alone, the
// pace of RunnerSpeed (restarted when it changes, capped at 60 frames a
// second) and a speed of 0 that shows the first frame without a timer.
#include "ui/runner_cursor.h"

#include "platform/bundle.h"
#include "prefs/preferences_table.h"
#include "ui/ui_test_support.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Utilities::AnimatedCursor;

QImage ShownImage()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor != nullptr ? cursor->pixmap().toImage() : QImage();
}

QPoint ShownHotSpot()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor != nullptr ? cursor->hotSpot() : QPoint(-1, -1);
}

class RunnerCursorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui_test::EnsureApplication(); }
    void SetUp() override { RunnerSpeed.Set(20); }
    void TearDown() override
    {
        Utilities::Cursor::Arrow().Set();
        RunnerSpeed.Set(20);
    }
    // The images of a whole round of frames, from the next one on.
    static std::vector<QImage> OneRound(AnimatedCursor& animation, double& now)
    {
        std::vector<QImage> images;
        for (int frame = 0; frame < 5; ++frame) {
            animation.AdvanceAt(now += 1.0);
            images.push_back(ShownImage());
        }
        return images;
    }
};

TEST_F(RunnerCursorTest, UploadFramesAreMirroredWithTheHotSpotAt23And8)
{
    double now = 1000.0;
    BuildDownloadRunnerCursorFrames();
    const std::vector<QImage> download = OneRound(DownloadRunnerAnimation(), now);
    EXPECT_EQ(ShownHotSpot(), QPoint(1, 8));
    BuildRunnerCursorFrames();
    AnimatedCursor& upload = UploadRunnerAnimation();
    std::vector<QImage> shown;
    for (int frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        upload.AdvanceAt(now += 1.0);
        EXPECT_EQ(ShownHotSpot(), QPoint(23, 8));
        EXPECT_FALSE(ShownImage().isNull());
        shown.push_back(ShownImage().convertToFormat(QImage::Format_ARGB32));
    }
    // Each animation keeps its running frame from earlier cases: the
    // upload round may start at another frame, but runs in the same order.
    const auto mirrored = [&](size_t frame) {
        return download[frame % 5].mirrored(true, false).convertToFormat(QImage::Format_ARGB32);
    };
    size_t start = 0;
    while (start < 5 && shown[0] != mirrored(start)) ++start;
    ASSERT_LT(start, 5u) << "the upload frame is no mirrored download frame";
    for (size_t frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(shown[frame], mirrored(start + frame));
    }
}

TEST_F(RunnerCursorTest, RepeatedCallsKeepTheRunningFrameAndANewSpeedRestartsAtItsPace)
{
    double now = 2000.0;
    BuildRunnerCursorFrames();
    EXPECT_DOUBLE_EQ(AnimatedCursor::RunningInterval(), 0.05);
    AnimatedCursor& upload = UploadRunnerAnimation();
    const std::vector<QImage> round = OneRound(upload, now);
    upload.AdvanceAt(now += 1.0);  // the first frame again
    BuildRunnerCursorFrames();
    BuildRunnerCursorFrames();
    upload.AdvanceAt(now += 1.0);
    EXPECT_EQ(ShownImage(), round[1]) << "the runner went on with its second frame";

    const struct {
        unsigned speed;
        double interval;
    } paces[] = {{10, 0.1}, {60, 1.0 / 60}, {1000, 1.0 / 60}, {20, 0.05}};
    for (const auto& pace : paces) {
        SCOPED_TRACE(pace.speed);
        RunnerSpeed.Set(pace.speed);
        BuildRunnerCursorFrames();
        EXPECT_DOUBLE_EQ(AnimatedCursor::RunningInterval(), pace.interval);
    }
}

TEST_F(RunnerCursorTest, ASpeedOf0ShowsTheFirstFrameWithoutATimer)
{
    double now = 3000.0;
    BuildRunnerCursorFrames();
    AnimatedCursor& upload = UploadRunnerAnimation();
    OneRound(upload, now);
    upload.AdvanceAt(now += 1.0);
    RunnerSpeed.Set(0);
    BuildRunnerCursorFrames();
    EXPECT_EQ(AnimatedCursor::RunningInterval(), -1.0);
    EXPECT_EQ(ShownHotSpot(), QPoint(23, 8));
    // The first frame of the sequence, wherever the round had got to.
    const auto path = platform::Bundle::Main().resourcePath("runner_cursor_24_1", "png", "images");
    ASSERT_TRUE(path);
    const QImage first(QString::fromStdString(path->string()));
    EXPECT_EQ(ShownImage().convertToFormat(QImage::Format_ARGB32),
              first.mirrored(true, false).convertToFormat(QImage::Format_ARGB32));
}

}  // namespace
