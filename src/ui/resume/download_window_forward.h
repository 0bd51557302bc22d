// Brings forward the transfer window that runs a download, found by its id
// (kept apart from the resume records, whose headers the engine's window
// glue cannot share a file with).
#pragma once

#include <cstdint>

// False when no transfer window has the id.
bool BringTransferWindowWithIDToFront(uint32_t windowId);
