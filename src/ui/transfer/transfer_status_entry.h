// A transfer window's transfer-status entry: the progress record of what
// the window is doing, fed by the engine's progress calls, and a change
// callback through which the window refreshes its status lines. A record
// that ended (EndTransfer) keeps showing its last texts until the next
// progress call starts a fresh one.
#pragma once

#include "transfer/transfer_status.h"

#include <cstdint>
#include <functional>
#include <memory>

struct TransferStatusEntry {
    TransferStatusEntry(uint32_t windowID, short state);

    // The record, renewed when the last one has ended.
    TransferStatus& Live();
    // The record as it stands, for the display.
    const TransferStatus& Current() const { return *record; }
    void Changed() const
    {
        if (onChange) onChange();
    }

    uint32_t window_id;
    std::unique_ptr<TransferStatus> record;
    std::function<void()> onChange;
};
