/*
 * Walks the slot table and passes slots that hold an open window to state_kind_changed; before the
 * table exists it does nothing.
 */
#include "engine/window/refresh_windows.h"

#include "engine/services/window_glue.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"

void RefreshAllTransferWindowStates()
{
    if (twinds == nullptr) return;
    for (int slot = 0; slot < kTransferWindowCount; ++slot) {
        TransferWindow* tw = &twinds[slot];
        if (tw->window_id != 0 && IsTransferWindowOpen(tw)) state_kind_changed(tw);
    }
}
