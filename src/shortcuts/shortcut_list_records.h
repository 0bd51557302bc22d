// The records of the property-list shortcut forms, each with the one body
// that writes and reads it through the property-list archives. A named
// value is a dictionary entry and a list an array of its elements; values
// that may be missing are bare entries left out when unset (tri-states are
// booleans left out when undetermined), never the archive's optional form.
// The access description of a shortcut is the model's record.
//
// The list file and "Shortcuts v2" hold {"Preferences": ListPreferences,
// "Shortcuts": Collection}; the built-ins and the recent connections hold
// an array whose one element is the array of Shortcut records.
#pragma once

#include "model/item_access_records.h"
#include "model/plist_iarchive.h"
#include "model/plist_oarchive.h"

#include <boost/logic/tribool.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace ShortcutListRecords {

using boost::serialization::make_nvp;
using Utilities::serialization::plist_iarchive;

// "Window Bounds": written with fixed values, never read.
struct WindowBounds {
    float x = 61.0f, y = 84.0f, width = 616.0f, height = 234.0f;
    template <class Archive>
    void serialize(Archive& archive, unsigned)
    {
        archive & make_nvp("X", x);
        archive & make_nvp("Y", y);
        archive & make_nvp("Width", width);
        archive & make_nvp("Height", height);
    }
};

struct ColumnLayout {
    int width = 0;
    int index = 0;
    template <class Archive>
    void serialize(Archive& archive, unsigned)
    {
        archive & make_nvp("Width", width);
        archive & make_nvp("Index", index);
    }
};

// One column of the list window: the pair [key, {"Width", "Index"}].
struct Column {
    std::string key;
    ColumnLayout layout;
    template <class Archive>
    void serialize(Archive& archive, unsigned)
    {
        archive & make_nvp("Key", key);
        archive & make_nvp("Layout", layout);
    }
};

// "Layout": fixed content, never read.
struct Layout {
    std::string sortColumn;
    int sortOrder = 1;
    std::vector<Column> columns{{"ULC0", {160, 0}}, {"ULC3", {180, 1}}, {"ULC4", {70, 2}}, {"ULC5", {178, 3}},
                                {"ULC6", {108, 4}}};
    template <class Archive>
    void serialize(Archive& archive, unsigned)
    {
        archive & make_nvp("Sort column", sortColumn);
        archive & make_nvp("Sort order", sortOrder);
        archive & make_nvp("Columns", columns);
    }
};

// "Preferences": only "Default" carries data; a list without it is no default.
struct ListPreferences {
    bool isDefault = false;

    template <class Archive>
    void save(Archive& archive, unsigned) const
    {
        const WindowBounds bounds;
        const std::string font = "Lucida Grande";
        const float fontSize = 10.0f;
        const Layout layout;
        const boost::logic::tribool flag(isDefault);
        archive << make_nvp("Window Bounds", bounds);
        archive << make_nvp("Font", font);
        archive << make_nvp("Font Size", fontSize);
        archive << make_nvp("Layout", layout);
        archive << make_nvp("Default", flag);
    }
    void load(plist_iarchive& archive, unsigned)
    {
        boost::logic::tribool flag = boost::logic::indeterminate;
        archive >> make_nvp("Default", flag);
        isDefault = bool(flag == true);
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()
};

// One shortcut; "ID" is always written and may be missing when read.
struct Shortcut {
    std::string name;
    ItemAccessRecords::ItemAccessRecord remoteItem;
    std::string id;

    template <class Archive>
    void save(Archive& archive, unsigned) const
    {
        archive << make_nvp("Name", name);
        archive << make_nvp("Remote Item", remoteItem);
        archive << make_nvp("ID", id);
    }
    void load(plist_iarchive& archive, unsigned)
    {
        archive >> make_nvp("Name", name);
        archive >> make_nvp("Remote Item", remoteItem);
        id.clear();
        if (archive.HasEntry("ID")) archive >> make_nvp("ID", id);
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()
};

// "Shortcuts" of the list form: the list's name and its shortcuts in stored order.
struct Collection {
    std::string name;
    std::vector<Shortcut> shortcuts;
    template <class Archive>
    void serialize(Archive& archive, unsigned)
    {
        archive & make_nvp("Name", name);
        archive & make_nvp("Shortcuts", shortcuts);
    }
};

}  // namespace ShortcutListRecords

namespace Utilities::serialization {

// A column is the array [key, layout], not a dictionary.
template <>
struct IsArrayValue<ShortcutListRecords::Column> : std::true_type {};

}  // namespace Utilities::serialization
