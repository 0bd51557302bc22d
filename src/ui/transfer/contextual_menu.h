// The file list's contextual menu, built afresh each time it opens for the
// entries it concerns: the selection when the click was on a selected row,
// else the clicked row alone, else (below the rows) none.
#pragma once

#include "ui/transfer/action_validation.h"

#include <set>
#include <string>
#include <vector>

class QMenu;
class TransferWindowController;

struct ContextualItem {
    std::string action;  // empty: a separator
    std::string title;
    bool carriesRows = false;  // the item acts on the menu's entries
    bool submenu = false;      // the editors' submenu
};

// The items for the context, separators condensed.
std::vector<ContextualItem> ContextualMenuItems(const ActionContext& context);
// The rows the menu concerns for a click on `clickedRow` (-1: below the rows).
std::set<int> ContextualMenuRows(int clickedRow, const std::set<int>& selectedRows);
// Empties the menu and fills it for the entries at these coded indexes;
// each item is validated as it is added.
void PopulateContextualMenu(QMenu& menu, TransferWindowController& window, const std::set<int>& codedIndexes);
