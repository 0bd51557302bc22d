// The busy cursor of a transfer window: a runner of five frames shown at
// RunnerSpeed frames a second (the preference "RunnerSpeed", default 20).
// Uploads show the runner mirrored about its vertical centre line, so it
// runs the other way; its hot spot is then (23, 8) instead of (1, 8).
//
// The frames are made on first use and kept for the rest of the run. A
// missing frame image raises OSError -43; the frames made before it are
// kept and the next call goes on from the missing one.
#pragma once

#include "ui/cursor.h"

namespace Utilities {
class AnimatedCursor;
}

// Makes the upload runner current. Calling it again while it runs at the
// same pace keeps the running frame; a changed RunnerSpeed restarts it at
// the new pace. A speed of 0 shows the first frame and starts no timer;
// speeds above 60 run at 60.
void BuildRunnerCursorFrames();
// The same for the download runner (not mirrored).
void BuildDownloadRunnerCursorFrames();

// The runner animations themselves, once built (for the busy cursor's tests).
Utilities::AnimatedCursor& UploadRunnerAnimation();
Utilities::AnimatedCursor& DownloadRunnerAnimation();
// The interval a RunnerSpeed gives, in seconds; 0 for no animation.
double RunnerFrameInterval(unsigned speed);
