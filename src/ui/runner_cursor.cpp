/*
 * Loads the runner's pictures on demand and starts the matching animation at the preferred speed.
 * Uploads and downloads each have their own set of frames, since mirroring is applied when a
 * cursor is made. Every entry point goes through Built(), which returns at once when the set is
 * complete.
 */
#include "ui/runner_cursor.h"

#include "core/error.h"
#include "platform/bundle.h"
#include "prefs/preferences_table.h"
#include "system/file_ref.h"

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kFrameCount = 5;
constexpr int kFrameWidth = 24;
constexpr unsigned kFastestSpeed = 60;
constexpr int32_t kFileNotFound = -43;
// Where the runner's foot points in the source pictures.
constexpr Utilities::Cursor::HotSpot kHotSpot{8, 1};

struct RunnerFrames {
    std::vector<Utilities::Cursor> cursors;
    std::optional<Utilities::AnimatedCursor> animation;
};

// The source pictures mirrored about x = 12: x is scaled by -1, then moved
// 24 points to the right.
QTransform MirrorTransform() { return QTransform(-1, 0, 0, 1, kFrameWidth, 0); }

Utilities::AnimatedCursor& Built(RunnerFrames& frames, bool mirrored)
{
    static const QTransform mirror = MirrorTransform();
    // The number of frames already made picks the next picture, from 1 to 5. If the third is
    // missing, two stay in the vector and the next call tries the third again.
    while (frames.cursors.size() < kFrameCount) {
        const std::string name = "runner_cursor_24_" + std::to_string(frames.cursors.size() + 1);
        const auto path = platform::Bundle::Main().resourcePath(name, "png", "images");
        if (!path) throw OSError(kFileNotFound);
        const Utilities::FileRef file(path->string(), false);
        frames.cursors.emplace_back(file, kHotSpot, mirrored ? mirror : QTransform());
    }
    // The animation is given the address of the vector's storage, and adding a cursor can move
    // that storage. It is therefore made after the last frame, and the vector must not grow
    // afterwards.
    if (!frames.animation) frames.animation.emplace(frames.cursors.data(), uint32_t(frames.cursors.size()));
    return *frames.animation;
}

RunnerFrames& UploadFrames()
{
    static auto* frames = new RunnerFrames;
    return *frames;
}

RunnerFrames& DownloadFrames()
{
    static auto* frames = new RunnerFrames;
    return *frames;
}

void Run(RunnerFrames& frames, bool mirrored)
{
    Utilities::AnimatedCursor& animation = Built(frames, mirrored);
    // The preference is read at each call, so a new speed takes effect the next time the cursor is
    // asked for.
    const double interval = RunnerFrameInterval(RunnerSpeed.Get());
    if (interval == 0.0) {
        // A runner that stands still: its first frame, and no timer.
        frames.cursors.front().Set();
        return;
    }
    animation.Start(interval);
}

}  // namespace

double RunnerFrameInterval(unsigned speed)
{
    if (speed == 0) return 0.0;
    // A speed of 20 gives 0.05 seconds a frame; 100 is first cut to 60 and gives about 0.0167.
    return 1.0 / double(std::min(speed, kFastestSpeed));
}

void BuildRunnerCursorFrames() { Run(UploadFrames(), true); }

void BuildDownloadRunnerCursorFrames() { Run(DownloadFrames(), false); }

Utilities::AnimatedCursor& UploadRunnerAnimation() { return Built(UploadFrames(), true); }

Utilities::AnimatedCursor& DownloadRunnerAnimation() { return Built(DownloadFrames(), false); }
