// The X11 direct-save drag: a file manager that takes it names the file a
// dragged item is to be saved as, and the drag's source writes the file
// there itself. The source window of the drag carries the proposed file
// name; the receiver writes back the file's address, then asks the drag's
// selection for "XdndDirectSave0" and gets "S" (saved), "E" (failed) or "F"
// (use the drag's other data). Everywhere but X11 these do nothing.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

extern const char* const kDirectSaveMimeType;  // "XdndDirectSave0"

// Whether drags run over X11 here.
bool DirectSaveAvailable();

// Puts the proposed file name on the window of the drag running now.
void OfferDirectSaveName(const QString& name);

// The address the receiver wrote back, if any.
std::optional<QByteArray> DirectSaveAddress();

// Removes the property once the drag's answer is given.
void EndDirectSave();
