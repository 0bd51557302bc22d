// The drag of a window's document icon: the items' records and addresses,
// and the promise of a shortcut file (a droplet for one folder, else a
// location file), which a file manager may take by direct save. Each drag
// keeps its own promise info.
#pragma once

#include "model/item_access_spec.h"

#include <vector>

class QMimeData;
class ShortcutPromiseDragSource;

// The data of such a drag, its promise info started; none without items.
QMimeData* DocumentIconDragData(const std::vector<ItemAccessSpecPtr>& items);

// The source these drags start from: its info is the latest drag's.
ShortcutPromiseDragSource& DocumentIconDragSource();

// Makes it the document-icon drag of the transfer and Get Info windows.
void InstallShortcutDocumentIconDrag();
