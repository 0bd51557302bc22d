// Writers of access descriptions: the pasteboard (a dragged or copied remote
// item travels as a shortcut), the legacy address text, and location files
// that a file manager keeps. No password ever leaves through them: each spec
// is handed on without its password, whatever the caller built it with.
#pragma once

#include "model/item_access_spec.h"
#include "model/shortcut_services.h"
#include "system/file_ref.h"

#include <optional>
#include <string>
#include <vector>

// The spec itself when its location has no password, else a copy whose
// location has none (and its own copy of the options and facts).
ItemAccessSpecPtr ItemAccessSpecWithoutPassword(const ItemAccessSpecPtr& spec);

// The pasteboard writer of a new shortcut, with a fresh identifier, holding
// the spec; empty when no pasteboard is available.
PasteboardWriterPtr PasteboardWriterForItemAccessSpec(ItemAccessSpecPtr spec, DragSourceRef dragSource);

// Fills the Handle with the legacy address text of the specs, in order, each
// wrapped in a temporary shortcut; the options go on unchanged.
void URLBufferForItemAccessSpecs(const std::vector<ItemAccessSpecPtr>& specs, bool kindPrefixes,
                                 EIncludeBrackets brackets, Utilities::TextEncoding encoding, bool authenticationLine,
                                 bool preferWebAddress, Handle buffer);

// A location file of the specs in the folder: type 'AURL', creator 'LdRa',
// the address text in UTF-8 with kind prefixes and authentication lines.
// Throws OSError; a file whose contents could not be written is removed, and
// a file it was to replace stays as it was.
void WriteLocationFile(const std::vector<ItemAccessSpecPtr>& specs, const Utilities::FileRef& folder,
                       const std::string& name, bool replace, std::optional<Utilities::FileRef>& file);
