// The open transfer windows in window order, front first: a window moves
// to the front when it becomes active. Routing, quitting and the window
// menu walk the windows in this order.
#pragma once

#include <vector>

class TransferWindowController;

void AddTransferWindow(TransferWindowController* window);
void RemoveTransferWindow(TransferWindowController* window);
void MoveTransferWindowToFront(TransferWindowController* window);
std::vector<TransferWindowController*> TransferWindowsInOrder();
