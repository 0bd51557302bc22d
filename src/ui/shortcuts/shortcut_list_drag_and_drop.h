// A shortcut list table's drags and drops: selected rows dragged out carry
// their records, addresses and file promises; drags that enter are
// classified once and answered on every move; drops go to
// shortcut_list_drop.h. A drag onto the whole list outlines the table.
#pragma once

class ShortcutListWindowController;
class ShortcutPromiseDragSource;
class QMimeData;

void ConnectShortcutListDragAndDrop(ShortcutListWindowController& window);

// The window's drag source: its current promise info, no transfer window.
ShortcutPromiseDragSource* ShortcutListDragSourceOf(ShortcutListWindowController& window);

// The data of a drag of the selected rows, its promise info started; none
// when nothing is selected.
QMimeData* DraggedShortcutRowsData(ShortcutListWindowController& window);
