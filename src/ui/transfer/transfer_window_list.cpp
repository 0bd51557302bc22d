/*
 * Keeps one shared vector of window pointers, front first, which callers receive as a copy. It
 * never deletes a window, so each must be removed before it is destroyed.
 */
#include "ui/transfer/transfer_window_list.h"

#include <algorithm>

namespace {

std::vector<TransferWindowController*>& Windows()
{
    static std::vector<TransferWindowController*> windows;
    return windows;
}

}  // namespace

void AddTransferWindow(TransferWindowController* window)
{
    // Adding B to A, B gives B, A, with no duplicate.
    RemoveTransferWindow(window);
    Windows().insert(Windows().begin(), window);
}

void RemoveTransferWindow(TransferWindowController* window)
{
    auto& windows = Windows();
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

void MoveTransferWindowToFront(TransferWindowController* window)
{
    auto& windows = Windows();
    // Without this check, raising a removed window would list it again.
    if (std::find(windows.begin(), windows.end(), window) == windows.end()) return;
    AddTransferWindow(window);
}

std::vector<TransferWindowController*> TransferWindowsInOrder() { return Windows(); }
