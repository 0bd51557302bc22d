// What a screen reader learns of windows and pop-up lists beyond Qt's own
// accessible objects:
// - a window built on a plain widget (the shortcuts, transcript,
//   preferences, mirror and Get Info windows) is a frame, or a dialog when
//   it is one, where Qt would call it a filler;
// - the items of a combo box's list say whether they can be chosen: a
//   greyed item is announced as unavailable.
#pragma once

// Installs these accessible objects; once is enough, later calls do
// nothing.
void InstallWindowAccessibility();
