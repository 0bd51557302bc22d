// The fixed-pitch font of the transcript and the text windows.
//
// The system's fixed font is taken when it really is fixed-pitch; fontconfig
// may answer "monospace" with a family that Qt does not take for one (its
// tables lack the flag), and then the first installed family that is fixed
// is used instead.
#pragma once

#include <QFont>

// The chosen family at the given size; the same family for the whole run.
QFont FixedPitchFont(qreal pointSize);

// True when Qt reports the font as fixed-pitch, or when its narrow and wide
// letters have one advance.
bool IsFixedPitch(const QFont& font);
