// Which Qt window shows which transfer-window record, for the engine's
// calls that name a record and act on its window (notify_attention brings
// it to the front). The window controller sets it when it makes the window
// and clears it when the window goes.
#pragma once

class QWidget;
struct TransferWindow;

// nullptr forgets the record's window.
void SetTransferWindowWidget(TransferWindow* record, QWidget* window);
// The record's window; nullptr when none is set or it was destroyed.
QWidget* TransferWindowWidget(TransferWindow* record);
