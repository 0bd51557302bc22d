// A name typed into one of the name sheets (get, get info, delete, edit):
// an address, ".", ".." or "/" on the window's server, a path, or a plain
// name in the window's current folder; the command runs on that item.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct TransferWindow;
namespace Utilities {
class ApplicationRef;
}

// True when the command was handed on and accepted; false after an error
// was reported (nothing runs then). A text holding a zero byte, or a name
// or folder address that does not fit a listing entry whole, is refused.
bool do_typed_name_command(int32_t command, TransferWindow* tw, uint64_t flags, const std::string& text,
                           std::shared_ptr<const Utilities::ApplicationRef> application);
