// Connecting from the user interface: the numbered "New Connection" window
// whose connect sheet asks for the server, the same sheet shown again on a
// window after a failed connection, and opening a saved connection's record
// through a command on a new window.
#pragma once

#include "core/domain_error.h"
#include "model/coded_url.h"

#include <cstdint>
#include <optional>

struct TransferWindow;

// Shows the connect sheet on the window, or on a new numbered window when
// none is given; filled from the record when there is one, showing the
// error unless it is none. Failures are reported, never thrown.
void new_connection_window(TransferWindow* tw, const std::optional<CodedURL>& record, DomainError error,
                           bool edit_username);
// Connects to the record's item: a folder opens, any other item is opened
// or fetched from its folder. Failures are reported, never thrown.
void open_shortcut_record(const CodedURL& record);
// Closes a window that is still not connected.
void close_if_unconnected(TransferWindow* tw);

// The numbers of the new-connection windows whose sheets wait for an
// answer; the next window takes one more than the highest.
int next_new_window_number();
