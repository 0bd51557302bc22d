// The engine's transfer-status entry of a window (an opaque type to the
// engine) is the window's transfer-status display.
#pragma once

#include "ui/transfer/transfer_status_ui.h"

struct TransferStatusEntry final : public ui::TransferStatusUI {
    using ui::TransferStatusUI::TransferStatusUI;
};
