// Choosing the application that edits remote files: whether the names of
// an edit command need to ask for one, the editor picker for the names'
// types, the panel for a one-off editor, and the typed name of the edit
// sheets. What is chosen runs the edit command (15) on the same names.
#pragma once

#include "model/coded_ffname_list.h"

#include <cstdint>
#include <set>
#include <string>

struct TransferWindow;
struct ShortcutListWindow;

// True when one of the names has no editor of its own (its type's).
bool names_lack_editor(const CodedFFnameList& names);
// The editor picker for the names' types; the chosen application edits
// the names in the window (flags with 0x20, so that a file whose type is
// not text goes in binary).
void ask_editor_for_names(TransferWindow* tw, uint64_t flags, const CodedFFnameList& names);
// The application panel "Choose the application to edit with:"; the
// chosen application edits the window's rows.
void choose_editor_application(TransferWindow* tw, ShortcutListWindow* shortcuts, const std::set<int>& rows);
// A name typed into the edit sheets: edited with its type's editor (with
// the new-file mark, a text editor), or with the application the picker
// gives when the type has none.
void edit_typed_name(TransferWindow* tw, const std::string& name, uint64_t flags);
