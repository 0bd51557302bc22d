// The open shortcut list documents: opening a file as a document (a file
// already open brings its window forward instead), untitled lists and their
// names ("Untitled", "Untitled 2", …: the lowest number no open untitled
// document has).
#pragma once

#include "model/coded_url.h"
#include "shortcuts/shortcut_collection.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class ShortcutListDocument;

// In the order they were opened.
std::vector<ShortcutListDocument*> OpenShortcutListDocuments();

// The document of the file, shown. When the file cannot be read no window
// opens, the user is shown why, and the answer is null.
ShortcutListDocument* OpenShortcutListDocument(const std::filesystem::path& file);

// A new untitled document holding one shortcut per record, marked edited,
// titled `title` (empty: the next untitled name). When the records cannot
// be read the error is shown and the answer is null.
ShortcutListDocument* OpenUntitledShortcutList(const CodedURLList& records, const std::string& title);
// A new untitled document showing the list itself, marked edited.
ShortcutListDocument* OpenUntitledShortcutList(const ShortcutCollectionPtr& shortcuts);

// Before a quit: every edited document that saves in place is saved, then
// each other edited one is closed, asking, one after the other; `reply`
// learns whether they all closed (false: the user kept one open).
void ReviewUnsavedShortcutListDocuments(std::function<void(bool quit)> reply);

// The name the next untitled document gets.
QString NextUntitledName();

// The documents enter and leave the list as they are made and destroyed.
void AddOpenShortcutListDocument(ShortcutListDocument* document);
void RemoveOpenShortcutListDocument(ShortcutListDocument* document);
