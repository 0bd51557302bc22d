// A transfer window's drags and drops: rows dragged out carry their
// records; drops on the list, on a folder row and on the parent folder
// button are validated and carried out (file_list_drop.h); the path button
// drags the folder shown; the space bar previews the selected files.
#pragma once

#include "model/item_access_spec.h"

#include <Qt>

#include <vector>

class QMimeData;
class QToolButton;
class FileTableView;
class TransferWindowController;
struct TransferWindow;

void ConnectDragAndDrop(TransferWindowController& window, FileTableView& table, QToolButton* parentButton,
                        QToolButton* pathButton);

// The drop entry points, with the transfer window the drag came from (or
// none); `row` is the table row dropped on, -1 for none.
bool DropOnFileList(TransferWindowController& window, const QMimeData* data, Qt::DropActions sourceActions,
                    TransferWindow* sourceWindow, int row);
bool DropOnParentFolderButton(TransferWindowController& window, const QMimeData* data,
                              Qt::DropActions sourceActions, TransferWindow* sourceWindow);
// The data of a drag of the selected rows (none when nothing is selected),
// and of the folder the window shows (none while it shows none).
QMimeData* DraggedRowsData(TransferWindowController& window);
QMimeData* DraggedFolderData(TransferWindowController& window);
// The folder the window shows, without password (none while it shows none).
std::vector<ItemAccessSpecPtr> DraggedFolderSpecs(TransferWindowController& window);
