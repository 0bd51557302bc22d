// The menus that jump to another folder of the window's server: the recent
// folders of the account with every folder above them as an indented tree,
// and the path of the folder shown up to the server. Both are rebuilt each
// time their menu is about to open; every folder item carries its path as
// its data and runs `chosen` with itself.
#pragma once

#include "model/item_access_spec.h"

#include <functional>

class QAction;
class QMenu;
struct TransferWindow;

using FolderChosen = std::function<void(QAction* item)>;

// The first `head` and last `tail` items of the menu stay; the folders go
// between them, followed by a separator when there are any.
void BuildRecentFoldersMenu(QMenu& menu, TransferWindow* tw, bool listFolders, bool disableItems, int head,
                            int tail, const FolderChosen& chosen);
// Every item but the first is replaced by the folder shown, each folder
// above it, and the disabled host.
void BuildPathMenu(QMenu& menu, const ItemAccessSpecPtr& location, const ItemAccessSpecPtr& home,
                   const FolderChosen& chosen);
// Whether the window's folders are listed: connected, and idle or
// "PowerUserAsync".
bool ListsRecentFolders(const TransferWindow* tw);
