// The input archive that reads a property list of the archive shape (see
// plist_archive.h) back into model objects. Dictionaries are read by field
// name, arrays by position. Missing metadata and missing tri-state entries
// take their defaults; a missing field or a value of the wrong type is a
// failed assertion that stops the load, so the owner treats the whole
// property list as unreadable.
//
// Use: plist_iarchive archive(plist);
//      archive >> boost::serialization::make_nvp("Entry", entry);
#pragma once

#include "model/plist_archive.h"
#include "platform/value.h"

#include <boost/archive/detail/common_iarchive.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/nvp.hpp>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace Utilities::serialization {

class plist_iarchive : public boost::archive::detail::common_iarchive<plist_iarchive> {
public:
    // A dictionary or an array root; any other value is read as the one
    // element of an array.
    explicit plist_iarchive(platform::ValueRef propertyList);

    // Whether the current dictionary holds the key: for entries a writer
    // leaves out when they hold no value. False inside an array.
    bool HasEntry(const char* name) const;
    // Whether the current dictionary's entry under the name is an array: the
    // archive's form of an optional value, where writers may leave it bare.
    bool EntryIsArray(const char* name) const;

    // ---- What boost.serialization calls ----

    template <class T>
    void load_override(const boost::serialization::nvp<T>& pair);
    template <class T>
    void load_override(T&)
    {
        static_assert(sizeof(T) == 0, "values are loaded by name (boost::serialization::make_nvp)");
    }
    void load_override(boost::archive::version_type& version);
    void load_override(boost::archive::object_id_type&);
    void load_override(boost::archive::class_id_type& id);
    void load_override(boost::archive::class_id_optional_type& id);
    void load_override(boost::archive::class_name_type& name);
    void load_override(boost::archive::tracking_type& tracking);

    void load(bool& value);
    void load(short& value);
    void load(int& value);
    void load(unsigned int& value);
    void load(unsigned long& value);
    void load(unsigned long long& value);
    void load(float& value);
    void load(std::string& value);

    void load_start(ERepresentation representation);
    void load_end(ERepresentation representation);

private:
    struct Element {
        platform::ValueRef object;
        size_t index = 0;  // of the next element, in an array
        platform::DictionaryRef metadata;
        // The class being read in this element while a child is open.
        std::optional<int16_t> currentClass;
    };

    template <class V>
    void LoadValueElement(V& value);
    void PrepareNamedValue(const char* name);
    void LoadTribool(const char* name, boost::logic::tribool& value);
    uint64_t CollectionSize() const;
    int16_t LoadClassID();
    // An entry of the archive-wide metadata of the current class.
    platform::ValueRef ClassMetadata(const char* key) const;
    const platform::Number& CurrentNumber() const;
    // The current number when it is exactly an integer of [low, high]; a
    // failed assertion otherwise.
    int64_t LoadInteger(int64_t low, int64_t high) const;

    std::deque<Element> mStack;
    platform::ValueRef mRoot;
    Element mCurrentElement;
    platform::DictionaryRef mClassMetadata;
    std::optional<std::string> mCurrentKey;
    std::optional<int16_t> mCurrentClass;
    int16_t mNextClassID = 0;
};

template <class T>
void plist_iarchive::load_override(const boost::serialization::nvp<T>& pair)
{
    using V = std::remove_const_t<T>;
    if constexpr (std::is_same_v<V, boost::serialization::collection_size_type>) {
        pair.value() = boost::serialization::collection_size_type(CollectionSize());
    } else if constexpr (std::is_same_v<V, boost::serialization::item_version_type>) {
        // Class information comes once per class: a later object of the
        // class has no current class here, and takes the default.
        const platform::NumberRef number =
            mCurrentClass ? platform::As<platform::Number>(ClassMetadata("item_version")) : platform::NumberRef();
        pair.value() = boost::serialization::item_version_type(number ? unsigned(number->toInt64()) : 0);
    } else if constexpr (std::is_same_v<V, boost::logic::tribool>) {
        LoadTribool(pair.name(), pair.value());
    } else {
        PrepareNamedValue(pair.name());
        LoadValueElement(pair.value());
    }
}

template <class V>
void plist_iarchive::LoadValueElement(V& value)
{
    static_assert(!std::is_enum_v<V>, "enumerations are archived as their numbers");
    if constexpr (IsPlainValue<V>) {
        load_start(rep_Array);
        load(value);
        load_end(rep_Array);
    } else if constexpr (IsArrayValue<V>::value) {
        load_start(rep_Array);
        boost::archive::load(*this, value);
        load_end(rep_Array);
    } else {
        load_start(rep_Dictionary);
        boost::archive::load(*this, value);
        load_end(rep_Dictionary);
    }
}

}  // namespace Utilities::serialization
