// Connecting a test window to an address as the connect sheet does: the
// refresh command on the window for the address, after which the window
// logs in on the run loop. For the engine's tests and benchmarks.
#pragma once

#include "model/remote_item_spec.h"

#include <cstdint>
#include <string>

struct TransferWindow;

namespace test_support {

// Issues the refresh command for `spec` on the window and asks for its
// first poll; the command's status.
int32_t StartWindowLogin(TransferWindow* tw, const RemoteItemSpecPtr& spec);
// The text with every byte but ASCII letters and digits as %XX, for a user
// or password inside an address.
std::string EscapedForAddress(const std::string& text);

}  // namespace test_support
