/*
 * Opens, finds, counts and closes transfer windows, handing out ids in place of pointers.
 */
#include "transfer_windows_for_tests.h"

#include "ui/transfer/transfer_window_test_support.h"

namespace resume_test {

void EnsureTransferWindows()
{
    transfer_test::EnsureTransferWindows();
}

uint32_t OpenHiddenTransferWindow()
{
    TransferWindow* tw = nullptr;
    // An error code and a null window both give 0, which callers test for.
    if (NewTransferWindow("running", &tw) != 0 || tw == nullptr) return 0;
    if (TransferWindowController* window = ControllerOf(tw)) window->hide();
    return tw->window_id;
}

bool TransferWindowIsVisible(uint32_t windowId)
{
    TransferWindow* tw = TransferWindowFromID(windowId);
    // An unknown id or a missing controller counts as not visible.
    TransferWindowController* window = tw != nullptr ? ControllerOf(tw) : nullptr;
    return window != nullptr && window->isVisible();
}

size_t TransferWindowCount()
{
    return TransferWindowsInOrder().size();
}

void CloseAllTransferWindows()
{
    transfer_test::CloseAll();
}

}  // namespace resume_test
