// One saved connection: the name the user sees, the access spec that says
// where and how to connect, and an identifier that never changes. Shortcut
// lists, the recent connections, the list files and the shortcut windows all
// hold shortcuts through shared pointers; the access spec is shared, not
// copied, so an edit through one holder is seen by every other.
//
// Use: Shortcut(name, spec, NewShortcutID()), or Shortcut(spec, id) to take
// the name from the location; WriteShortcut and Shortcut(reader) carry it in
// the length-prefixed stream form (without its identifier: a shortcut read
// back is a new one).
#pragma once

#include "model/item_access_spec.h"
#include "model/required_ptr.h"
#include "model/sized_text.h"

#include <boost/shared_ptr.hpp>

#include <string>

class Shortcut {
public:
    // Keeps the three as given (readers that restore a stored identifier).
    Shortcut(std::string name, Utilities::required_ptr<ItemAccessSpec> spec, std::string id);
    // Names the shortcut after the location's last path component, or its
    // host for a server's root.
    Shortcut(Utilities::required_ptr<ItemAccessSpec> spec, std::string id);
    // Reads the access spec, then the name; always a new identifier. Throws
    // whatever the stream or the address parser throws.
    explicit Shortcut(SizedTextReader& reader);

    const std::string& GetName() const { return mName; }
    void SetName(const std::string& name) { mName = name; }
    const std::string& GetID() const { return mID; }

    // Further owners of the one spec every holder sees.
    Utilities::required_ptr<ItemAccessSpec> GetItemAccessSpec() const { return mSpec; }
    Utilities::required_ptr<const ItemAccessSpec> GetConstItemAccessSpec() const { return mSpec; }

private:
    std::string mName;
    Utilities::required_ptr<ItemAccessSpec> mSpec;
    std::string mID;
};

using ShortcutPtr = boost::shared_ptr<Shortcut>;
using ShortcutConstPtr = boost::shared_ptr<const Shortcut>;

// The access spec, then the name; returns the writer so writes chain.
SizedTextWriter& WriteShortcut(SizedTextWriter& writer, const Shortcut& shortcut);
// The same form with the address's password left out (the address reads
// back as having none): for data other programs can read.
SizedTextWriter& WriteShortcutWithoutPassword(SizedTextWriter& writer, const Shortcut& shortcut);

// The same shortcut: identifiers of the same length and bytes.
bool ShortcutIDsEqual(const Shortcut& first, const Shortcut& second);
// Identifiers compared as unsigned bytes, a proper prefix first: the
// tie-break that makes every sort order of a list total.
bool ShortcutLessByID(const ShortcutConstPtr& first, const ShortcutConstPtr& second);
