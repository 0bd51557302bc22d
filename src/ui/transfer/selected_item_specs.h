// Access descriptions of the entries a transfer window's action works on:
// one entry, or each entry in listing order (folders end in "/"), with the
// window's password so that a command can reach them.
#pragma once

#include "model/item_access_spec.h"

#include <set>
#include <vector>

struct TransferWindow;

namespace Deprecated {

// `rows` are listing indexes (1-based); rows without an entry are passed
// over.
std::vector<ItemAccessSpecPtr> ItemAccessSpecsForSelectedTransferWindowItems(TransferWindow* window,
                                                                             const std::set<int>& rows);
// The first of them; empty when none.
ItemAccessSpecPtr ItemAccessSpecForSelectedTransferWindowItem(TransferWindow* window, const std::set<int>& rows);

}  // namespace Deprecated
