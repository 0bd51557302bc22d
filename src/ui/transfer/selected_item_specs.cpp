#include "ui/transfer/selected_item_specs.h"

#include "engine/window/transfer_window.h"
#include "model/transfer_window_access.h"

namespace Deprecated {

std::vector<ItemAccessSpecPtr> ItemAccessSpecsForSelectedTransferWindowItems(TransferWindow* window,
                                                                             const std::set<int>& rows)
{
    std::vector<ItemAccessSpecPtr> specs;
    if (window == nullptr || !window->file_list) return specs;
    CodedFFname entry;
    for (const int row : rows) {
        if (!window->file_list->Get(row, entry)) continue;
        specs.push_back(ItemAccessSpecForTransferWindowItem(window, entry.name, entry.code == FOLDER_FF_CODE, true));
    }
    return specs;
}

ItemAccessSpecPtr ItemAccessSpecForSelectedTransferWindowItem(TransferWindow* window, const std::set<int>& rows)
{
    std::vector<ItemAccessSpecPtr> specs = ItemAccessSpecsForSelectedTransferWindowItems(window, rows);
    return specs.empty() ? ItemAccessSpecPtr() : specs.front();
}

}  // namespace Deprecated
