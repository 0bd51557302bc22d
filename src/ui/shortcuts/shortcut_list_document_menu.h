// The File menu items of a shortcut list document's window: Save, Save As…
// and Revert to Saved with their usual keys, ahead of the menu's other items,
// enabled for the document's state whenever the menu opens or the document
// changes.
#pragma once

#include <string>
#include <vector>

class QMenuBar;
class ShortcutListDocument;

struct ShortcutListDocumentAction {
    const char* name;   // "saveDocument"; its item is named "saveDocumentAction"
    const char* title;  // shown, and the accessible name
    bool (*enabled)(const ShortcutListDocument& document);
    void (*run)(ShortcutListDocument& document);
};

const std::vector<ShortcutListDocumentAction>& ShortcutListDocumentActions();

void AddShortcutListDocumentMenuItems(ShortcutListDocument& document, QMenuBar& bar);
