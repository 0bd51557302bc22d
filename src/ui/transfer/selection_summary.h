// The summary of a set of listing rows that menus and the toolbar test:
// folders, files and links among them, and how many there are.
#pragma once

#include "engine/window/transfer_window.h"

#include <set>

// Rows are 1-based listing indexes; rows past the listing are ignored.
SelectionSummary SummarizeRows(const CodedFFnameList& list, const std::set<int>& rows);
