// What the property-list archives share: how an element is opened, which
// values take an array element of their own, and the serialization of a
// tri-state flag as an optional boolean.
//
// The shape: an object of a class is a dictionary of its named fields; a
// collection is an array of its items (no count); an optional is an array of
// the flag "initialized" and, when set, the value; a tri-state inside a
// dictionary is a boolean entry, or no entry when indeterminate. Class
// versions other than 0 (optionals are version 1) are kept once per archive
// under "__bs_metadata", by class number in the order classes are first met.
#pragma once

#include <boost/logic/tribool.hpp>
#include <boost/optional.hpp>
// optional.hpp of boost 1.74 uses the version template without including it.
#include <boost/serialization/version.hpp>
#include <boost/serialization/optional.hpp>
#include <boost/serialization/split_free.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include <string>
#include <type_traits>
#include <vector>

namespace Utilities::serialization {

enum ERepresentation {
    rep_Array = 1,
    rep_Dictionary = 2,
    rep_None = 4,  // no element of its own; only flushes pending metadata
};

// The key of the metadata dictionaries, and the marker entry of one that is
// an array's first element.
inline constexpr const char* kMetadataKey = "__bs_metadata";

// Values written as an array element: collections, optionals, tri-states
// outside a dictionary.
template <class T>
struct IsArrayValue : std::false_type {};
template <class T, class A>
struct IsArrayValue<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsArrayValue<boost::optional<T>> : std::true_type {};
template <>
struct IsArrayValue<boost::logic::tribool> : std::true_type {};

// Values written as one property-list value.
template <class T>
inline constexpr bool IsPlainValue = std::is_arithmetic_v<T> || std::is_same_v<T, std::string>;

}  // namespace Utilities::serialization

namespace boost::serialization {

// A tri-state is an optional boolean: not initialized when indeterminate.
template <class Archive>
void save(Archive& archive, const boost::logic::tribool& value, const unsigned int)
{
    boost::optional<bool> flag;
    if (!boost::logic::indeterminate(value)) flag = bool(value);
    archive << boost::serialization::make_nvp("value", flag);
}

template <class Archive>
void load(Archive& archive, boost::logic::tribool& value, const unsigned int)
{
    boost::optional<bool> flag;
    archive >> boost::serialization::make_nvp("value", flag);
    value = flag ? boost::logic::tribool(*flag) : boost::logic::tribool(boost::logic::indeterminate);
}

}  // namespace boost::serialization

BOOST_SERIALIZATION_SPLIT_FREE(boost::logic::tribool)
