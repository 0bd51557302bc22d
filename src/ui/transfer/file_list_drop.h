// Drops on a transfer window: whether a drag may land and as copy or move,
// and the folder it lands in: the current folder (the list as a whole or a
// row that is no folder), a folder row, or the folder above (the parent
// folder button, "..").
#pragma once

#include <Qt>

#include <cstdint>

class QMimeData;
struct TransferWindow;

// What the window sees of a drag.
struct FileListDrag {
    const QMimeData* data = nullptr;
    Qt::DropActions sourceActions = Qt::CopyAction;  // what the drag's source allows
    TransferWindow* sourceWindow = nullptr;           // the transfer window it started in, if any
};

// The counts of one validation.
struct DropTallies {
    uint64_t all = 0;
    uint64_t files = 0;
    uint64_t promised = 0;
    uint64_t shortcuts = 0;
    uint64_t thisServer = 0;
};

DropTallies CountDropItems(TransferWindow* tw, const QMimeData& data);

// Refused (Qt::IgnoreAction) while the window is busy unless
// "PowerUserAsync" is on, and always while it is not connected; local files
// copy (setting *fileURL); records that all lie on this server move when the
// source allows it; any other records copy.
Qt::DropAction ValidateFileListDrop(TransferWindow* tw, const FileListDrag& drag, bool* fileURL = nullptr,
                                    bool* promisesOnly = nullptr);

// `codedIndex` is the 0-based listing index of the row dropped on (-1 for
// none); a drop on a folder row (or a link) goes into that folder, any other
// drop into the current folder. True when the work was started.
bool AcceptFileListDrop(TransferWindow* tw, const FileListDrag& drag, int codedIndex, bool dropOnRow);
bool AcceptParentFolderDrop(TransferWindow* tw, const FileListDrag& drag);
