/*
 * Keeps a window's TransferStatus record; Live replaces a finished one with a new one in the same
 * state.
 */
#include "ui/transfer/transfer_status_entry.h"

TransferStatusEntry::TransferStatusEntry(uint32_t windowID, short state)
    : window_id(windowID), record(std::make_unique<TransferStatus>(windowID, state))
{
}

TransferStatus& TransferStatusEntry::Live()
{
    if (record->IsDone()) record = std::make_unique<TransferStatus>(window_id, record->GetState());
    return *record;
}
