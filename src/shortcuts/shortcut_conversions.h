// Shortcuts to and from the older records: the packed address record (legacy
// lists, the shortcut clipboard data, the engine's open and edit commands)
// and the listing entry (a shortcut dragged into a file list); and the entry
// to the shortcut windows' clipboard writer.
#pragma once

#include "model/coded_ffname.h"
#include "model/coded_url.h"
#include "model/shortcut_services.h"
#include "shortcuts/shortcut.h"
#include "shortcuts/shortcut_from_coded_url.h"

#include <cstddef>
#include <memory>

// The clipboard type that carries one packed address record.
inline constexpr const char* kShortcutPasteboardType = "com.ludralabs.ludra.pasteboard.Shortcut";

// The access spec's record (the password only when asked for) named after the
// shortcut; a long name is shortened so that the address stays whole.
CodedURL CodedURLForShortcut(const ShortcutPtr& shortcut, bool includePassword);

// The access spec's listing entry: the location's name, or its address when
// nameIsURL. The shortcut's own name is not used.
CodedFFname CodedFFnameForShortcut(const ShortcutPtr& shortcut, bool nameIsURL);

// The shortcut of the clipboard data of kShortcutPasteboardType. Data that is
// not one whole record (longer than a record, shorter than its header, or
// whose three texts do not end within the data) raises an Error; no byte past
// the data is read. An address that does not parse raises its URLParseError.
Utilities::required_ptr<Shortcut> ShortcutForPasteboardItem(const void* data, size_t size);

// What the shortcut windows install: the writer that puts a shortcut on the
// clipboard or into a drag. Until then none is made (logged).
class ShortcutPasteboardWriterServices {
public:
    virtual ~ShortcutPasteboardWriterServices() = default;
    virtual PasteboardWriterPtr WriterWithShortcut(Utilities::required_ptr<Shortcut> shortcut,
                                                   DragSourceRef dragSource) = 0;
};

// nullptr puts the quiet default back.
void InstallShortcutPasteboardWriterServices(std::shared_ptr<ShortcutPasteboardWriterServices> services);

// The installed writer's object for the shortcut; empty when none is installed.
PasteboardWriterPtr MakeShortcutPasteboardWriter(const ShortcutPtr& shortcut, DragSourceRef dragSource);
