// Access descriptions of a transfer window's connection: its server, the
// folder it shows, its current folder, a named item and its current item.
// Every spec made here has retry count 0. The window's state comes through
// the installed transfer-window services.
#pragma once

#include "model/item_access_spec.h"
#include "model/transfer_window_services.h"

#include <string>

// Whether the window's password goes into the built address.
enum EIncludePassword : uint32_t {
    includePassword_No = 0,
    includePassword_Yes = 1,
};

namespace Deprecated {

// The common builder: the path as the address carries it (relative to the
// home folder, or absolute), with a "/" after a folder where the server type
// takes one; the protocol and security of the window's authentication code;
// the password only when asked for and not empty.
ItemAccessSpecPtr ItemAccessSpecForTransferWindowPath(TransferWindow* window, const std::string& path,
                                                      EIncludePassword includePassword, bool isFolder, bool absolute);
// The server's home folder.
ItemAccessSpecPtr ItemAccessSpecForTransferWindowServer(TransferWindow* window, EIncludePassword includePassword,
                                                        bool absolute);
// The folder the window shows; a failed assertion while it shows none.
ItemAccessSpecPtr ItemAccessSpecForTransferWindowLocation(TransferWindow* window, EIncludePassword includePassword,
                                                          bool absolute);
// The same with the password; empty while the window shows no folder.
ItemAccessSpecPtr ItemAccessSpecForConnectedTransferWindowLocation(TransferWindow* window, bool absolute);
// The server's current folder, with the password; a failed assertion while
// it is not known.
ItemAccessSpecPtr ItemAccessSpecForTransferWindowCurrentLocation(TransferWindow* window, bool absolute);
// The same, empty while the current folder is not known.
ItemAccessSpecPtr ItemAccessSpecForValidTransferWindowCurrentLocation(TransferWindow* window, bool absolute);
// The named item in the folder shown (the current folder while listing),
// with the password.
ItemAccessSpecPtr ItemAccessSpecForTransferWindowItem(TransferWindow* window, const char* name, bool isFolder,
                                                      bool absolute);
// The item the engine is working on, in the current folder, with the password.
ItemAccessSpecPtr ItemAccessSpecForCurrentTransferWindowItem(TransferWindow* window, bool absolute);

}  // namespace Deprecated
