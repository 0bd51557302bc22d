/*
 * Hands out a window's status entry untyped and casts it back to show a format; a null handle does
 * nothing.
 */
#include "engine/files/download_status.h"

#include "engine/services/window_glue.h"
#include "engine/window/transfer_window.h"

void* DownloadStatusOfWindow(TransferWindow* tw) { return tw != nullptr ? tw->status : nullptr; }

void SetDownloadStatusFormat(void* status, short format)
{
    if (status == nullptr) return;
    TransferStatusUI::SetFormat(static_cast<TransferStatusEntry*>(status), format);
}
