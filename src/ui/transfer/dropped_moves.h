// Remote items dropped on a transfer window are never downloaded and sent
// again: on this window's server they are moved (RNFR/RNTO) into the target
// folder; from another server the two servers copy them, this window
// receiving and a window on their server sending.
#pragma once

#include "model/coded_ffname_list.h"
#include "ui/transfer/dragged_items.h"

#include <string>
#include <vector>

struct TransferWindow;

// The directory file of a VMS folder: "[.SUB]" gives "SUB.DIR" (or "SUB.dir"
// with "LowerCaseVMSNames"); any other name comes back unchanged.
std::string VMSFolderFileName(const std::string& name);

// Records dragged within one window onto a folder (`target` as for
// HandleFileListDrop). Onto the current folder it only brings the window to
// the front (false). A folder dropped on itself is left out. Throws
// OSError when a record is unusable, a name does not fit or the engine
// refuses, and then nothing is issued.
bool MoveInsideWindow(TransferWindow* tw, const std::vector<LudraShortcutPasteboardReading>& records,
                      const std::string& target);
// Records dragged from another window on this server; `source` is that
// window (its listing loses the moved entries), or null.
bool MoveFromOtherWindow(TransferWindow* tw, TransferWindow* source, CodedFFnameList records,
                         const std::string& target);
// The copy between servers: every record is parsed and checked before
// anything is issued; this window receives into the target, a window at
// the items' folder sends. A refused send cancels the receive and is
// reported. False, with nothing issued, when the target has no folder.
bool QueueDroppedMoves(TransferWindow* tw, CodedFFnameList records, const std::string& target);
