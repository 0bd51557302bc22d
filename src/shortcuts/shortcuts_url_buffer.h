// The legacy address text of shortcuts: one record per shortcut, separated by
// CR alone, each optionally led by a four-letter command word and followed by
// an "AUTH" security line. Location files of Finder type 'AURL' and the plain
// text of copied shortcuts hold it; the bookmark reader reads it back.
#pragma once

#include "core/memory_manager.h"
#include "core/text_encoding.h"
#include "model/shortcut_services.h"
#include "shortcuts/shortcut.h"

#include <vector>

namespace Deprecated {

// Fills the handle with the text of the shortcuts in order, never with a
// password; the handle ends exactly as long as the text (0 for no shortcuts).
// withCommands: "DIR ", "FCH ", "TXT " or "GET " before each address;
// securityLines: "\rAUTH KRB4 …" or "\rAUTH GSSAPI …" after an FTP or FTPS
// address that uses them; webAddresses: the web address of a mapped location
// in place of its own. Raises OSError when the handle cannot be sized.
void ShortcutsToURLBuffer(const std::vector<ShortcutPtr>& shortcuts, bool withCommands, EIncludeBrackets brackets,
                          Utilities::TextEncoding encoding, bool securityLines, bool webAddresses, Handle buffer);

}  // namespace Deprecated
