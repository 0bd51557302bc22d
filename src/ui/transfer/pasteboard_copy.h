// Copy and Paste in a transfer window: the selected remote items (or the
// folder shown, when nothing is selected) go to the clipboard as records
// and address text; pasted local files are uploaded into the folder shown,
// pasted records of remote items are copied there from their server.
#pragma once

#include "core/memory_manager.h"
#include "core/text_encoding.h"

#include <cstdint>
#include <set>

struct TransferWindow;

// `rows` are listing indexes (1-based). Nothing happens while the window is
// not connected; the clipboard is replaced only once every item's writer
// exists. `primary` chooses the address text: the web address where a
// mapping covers the item, unless "CopyLudraAddresses" swaps the two
// commands.
void CopySelectionToPasteboard(TransferWindow* tw, const std::set<int>& rows, bool primary, bool currentFolder);

// The legacy address text of the selected items (or of the folder shown).
// 0, or the code of a failure; the handle is empty while not connected.
int16_t CollectSelectedURLs(TransferWindow* tw, Handle buffer, bool kindPrefixes, bool currentFolderOnly,
                            Utilities::TextEncoding encoding, uint32_t brackets, bool authenticationLine,
                            bool preferWebAddress);

// The 0-based listing indexes the window's table has selected.
std::set<int> SelectedCodedNameIndexes(TransferWindow* tw);

// Local files on the clipboard are uploaded into the folder shown; records
// of remote items are copied there between servers. A refusal is reported
// on the window.
void PasteIntoFolder(TransferWindow* tw);
