// What the edit-with menus ask the file-type model about a selection of
// files: the editors that every type of the selection offers, and the one
// editor they all already have. The file-type model answers; until it
// exists, this is the shape of the answer.
//
// Both take the types of the selection in the caller's order (a type may
// come more than once) and count each distinct type (by identifier) once.
#pragma once

#include "model/abstract_type.h"
#include "system/application_ref.h"

#include <optional>
#include <string>
#include <vector>

// One editor a type offers: the label the menus show and the application.
struct EditorRecord {
    std::string label;
    Utilities::ApplicationRef application;
};

class EditorQueries {
public:
    virtual ~EditorQueries() = default;

    // The editors that every distinct type offers, in the order of the type
    // whose identifier sorts last, matched by application name ignoring
    // case; empty for no types.
    virtual std::vector<EditorRecord> GetCommonEditors(const std::vector<AbstractType>& types) const = 0;

    // The first type's editor when every distinct type has that same
    // editor (the same application file); none when any type differs, and
    // none for no types.
    virtual std::optional<Utilities::ApplicationRef> GetCommonEditor(const std::vector<AbstractType>& types) const = 0;
};
