// The listing a transfer window shows (file_list): installing a whole one,
// keeping it in step as commands add and rename items, and finding an item
// by name. Emptying it is invalidate_file_list (engine/dir_stack.h).
#pragma once

#include "model/coded_ffname_list.h"

#include <cstdint>

struct TransferWindow;

// A copy of the list replaces the listing, shown as of the date (seconds
// since 1904).
void install_file_list(TransferWindow* tw, const CodedFFnameList& list, int64_t date);
// Replaces the listed entry of the same name, or inserts the entry.
void insert_list_entry(TransferWindow* tw, const CodedFFname& entry);
// An item the window's command made in the folder it shows (a file or a
// folder put), also in every other window that shows that folder of the
// same server. Only idle windows take it: a busy one may be walking its
// list, and lists the folder anew when it next refreshes.
void list_new_entry_in_other_windows(TransferWindow* tw, const CodedFFname& entry);
// The 1-based row of the entry's name (raw bytes), -1 when not listed.
int32_t find_list_row(TransferWindow* tw, const CodedFFname& entry);
