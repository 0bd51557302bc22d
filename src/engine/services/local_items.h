// Preparing the local files and folders chosen for an upload.
#pragma once

#include "system/file_ref.h"

#include <vector>

// The chosen items without those that lie inside another chosen folder (at
// any depth), which that folder's upload carries along; the others keep
// their order. The put panel and drops on a transfer window use it.
std::vector<Utilities::FileRef> RemoveNestedItems(const std::vector<Utilities::FileRef>& items);
