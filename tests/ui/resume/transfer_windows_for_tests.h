// Real transfer windows offscreen for the resume window's tests, behind
// plain functions: the engine's window glue and the resume records'
// headers cannot share a file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace resume_test {

// The application object, the record table and the transfer windows' glue.
void EnsureTransferWindows();
// A new transfer window, hidden; its record's id.
uint32_t OpenHiddenTransferWindow();
bool TransferWindowIsVisible(uint32_t windowId);
size_t TransferWindowCount();
void CloseAllTransferWindows();

}  // namespace resume_test
