/*
 * Raises the transfer window that has the given id and reports whether one was found.
 */
#include "ui/resume/download_window_forward.h"

#include "engine/services/window_glue.h"
#include "engine/window/transfer_window.h"

bool BringTransferWindowWithIDToFront(uint32_t windowId)
{
    TransferWindow* tw = TransferWindowFromID(windowId);
    if (tw == nullptr) return false;
    BringTransferWindowToFront(tw);
    return true;
}
