// Carries out an accepted drop: local files are uploaded into the target
// folder; records of remote items are moved on their own server or copied
// from their server to this one (dropped_moves.h).
#pragma once

#include "ui/transfer/file_list_drop.h"

#include <filesystem>
#include <string>
#include <vector>

// `target` is empty for the current folder, ".." for the folder above it,
// else the name of a listed subfolder. True when the work was started;
// every failure is logged and gives false.
bool HandleFileListDrop(TransferWindow* tw, const FileListDrag& drag, Qt::DropAction operation, bool fileURL,
                        bool promisesOnly, const std::string& target);

// Uploads the files into the folder at `address`: items inside another of
// the listed folders go with that folder, the others in descending name
// order. `subfolder` returns the window to its folder afterwards;
// `temporaryItems` deletes each file once sent. Throws OSError when the
// engine refuses the command.
void PasteItems(TransferWindow* tw, const std::string& address, bool subfolder,
                const std::vector<std::filesystem::path>& files, bool temporaryItems);

// The files in the order PasteItems hands them to the engine.
std::vector<std::filesystem::path> FilesToUpload(const std::vector<std::filesystem::path>& files);

// Only inside a catch block: shows the exception in flight on the window.
void ReportDropError(TransferWindow* tw);
