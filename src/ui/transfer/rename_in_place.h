// Renaming an entry by editing its name in the file list.
#pragma once

#include <string>

struct TransferWindow;

// The new name for the entry at the coded index: nothing when it is the
// same, empty or holds a '/' (the entry keeps its name); line breaks become
// blanks; a name longer than 511 bytes is refused with an error, never cut.
// A rename that fails to start is reported.
void RenameEntryInPlace(TransferWindow* tw, int codedIndex, const std::string& text);
