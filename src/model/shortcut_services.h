// What the model asks of the shortcuts library: fresh shortcut identifiers,
// the pasteboard writer of a shortcut, and the legacy address text of a list
// of shortcuts. The shortcuts library (above the model) defines a concrete
// ShortcutServices and start-up installs it once; until then the model's
// quiet defaults run: a random identifier, no pasteboard writer (nothing is
// put on the pasteboard) and a refused address text, each logged.
#pragma once

#include "core/memory_manager.h"
#include "core/text_encoding.h"
#include "model/item_access_spec.h"

#include <memory>
#include <string>
#include <vector>

// The object that puts an item on the pasteboard; made and used by the
// window system's code, opaque here.
class PasteboardWriter {
public:
    virtual ~PasteboardWriter() = default;
};
using PasteboardWriterPtr = std::shared_ptr<PasteboardWriter>;

// The view or window a drag starts from; opaque below the window system.
struct PlatformDragSource;
using DragSourceRef = PlatformDragSource*;

// Whether each address of the legacy text is written between "<" and ">":
// zero means without, any other value with.
enum EIncludeBrackets : uint32_t {
    includeBrackets_None = 0,
    includeBrackets_Angle = 1,
};

// One access spec with the identifier of the temporary shortcut that wraps it.
struct ShortcutForAccessSpec {
    ItemAccessSpecPtr spec;
    std::string identifier;
};

class ShortcutServices {
public:
    virtual ~ShortcutServices() = default;

    // A new unique identifier (a UUID string).
    virtual std::string NewShortcutID() = 0;
    // The pasteboard writer of a shortcut that holds the spec under the
    // identifier, its name proposed from the location.
    virtual PasteboardWriterPtr MakeShortcutPasteboardWriter(const ShortcutForAccessSpec& shortcut,
                                                             DragSourceRef dragSource) = 0;
    // Fills the Handle with the legacy address text of the shortcuts, in the
    // encoding; the flags choose the kind prefixes, the bracket style, the
    // authentication lines and web addresses. Throws OSError on failure.
    virtual void ShortcutsToURLBuffer(const std::vector<ShortcutForAccessSpec>& shortcuts, bool kindPrefixes,
                                      EIncludeBrackets brackets, Utilities::TextEncoding encoding,
                                      bool authenticationLine, bool preferWebAddress, Handle buffer) = 0;
};

// Installed once at start-up; nullptr restores the quiet defaults.
void InstallShortcutServices(std::shared_ptr<ShortcutServices> services);

// The free functions the model calls; each forwards to the installed object.
std::string NewShortcutID();
PasteboardWriterPtr MakeShortcutPasteboardWriter(const ShortcutForAccessSpec& shortcut, DragSourceRef dragSource);

namespace Deprecated {

void ShortcutsToURLBuffer(const std::vector<ShortcutForAccessSpec>& shortcuts, bool kindPrefixes,
                          EIncludeBrackets brackets, Utilities::TextEncoding encoding, bool authenticationLine,
                          bool preferWebAddress, Handle buffer);

}  // namespace Deprecated
