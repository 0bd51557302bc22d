// The output archive that turns model objects into a property list (see
// plist_archive.h for the shape). The owners store the result in the user
// defaults or write it as a property-list file.
//
// Use: plist_oarchive archive(rep_Dictionary);
//      archive << boost::serialization::make_nvp("Entry", entry);
//      platform::ValueRef plist = archive.GetPropertyList();
// Every value is saved by name; text that is not valid UTF-8 throws, so a
// failed save never replaces what was stored before.
#pragma once

#include "model/plist_archive.h"
#include "platform/value.h"

#include <boost/archive/detail/common_oarchive.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/nvp.hpp>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Utilities::serialization {

class plist_oarchive : public boost::archive::detail::common_oarchive<plist_oarchive> {
public:
    // The root is an array (lists) or a dictionary (documents). With
    // writeAllMetadata, class numbers and versions are written even when
    // they hold what a reader assumes.
    explicit plist_oarchive(ERepresentation root, bool writeAllMetadata = false);

    // The root container; a root array holding one plain value gives that
    // value. A failed assertion while saves are still open.
    platform::ValueRef GetPropertyList() const;

    // ---- What boost.serialization calls ----

    template <class T>
    void save_override(const boost::serialization::nvp<T>& pair);
    template <class T>
    void save_override(const T&)
    {
        static_assert(sizeof(T) == 0, "values are saved by name (boost::serialization::make_nvp)");
    }
    void save_override(const boost::archive::version_type& version);
    void save_override(const boost::archive::object_id_type&);
    void save_override(const boost::archive::object_reference_type&);
    void save_override(const boost::archive::class_id_type& id);
    void save_override(const boost::archive::class_id_optional_type& id);
    void save_override(const boost::archive::class_id_reference_type& id);
    void save_override(const boost::archive::class_name_type& name);
    void save_override(const boost::archive::tracking_type& tracking);

    void save(bool value);
    void save(short value);
    void save(int value);
    void save(unsigned int value);  // as the int with the same bits
    void save(unsigned long value);
    void save(unsigned long long value);
    void save(float value);
    void save(const std::string& value);

    void save_start(ERepresentation representation);
    void save_end(ERepresentation representation);
    void end_preamble() {}

private:
    enum class Content { None, Array, Dictionary, Value };
    struct Element {
        ERepresentation representation;
        Content content = Content::None;
        platform::ValueRef value;
        std::vector<platform::ValueRef> items;
        platform::Dictionary::Map entries;
        platform::ValueRef pendingKey;
    };

    template <class V>
    void SaveValueElement(const V& value);
    void SaveStringElement(const std::string& text);
    void SaveBoolElement(bool value);
    void SaveTribool(const char* name, boost::logic::tribool value);
    bool CurrentIsDictionary() const { return mCurrentElement.representation == rep_Dictionary; }
    void SaveClassID(int16_t id);
    void AddClassMetadata(const std::string& key, platform::ValueRef value);
    void SetValue(platform::ValueRef value);
    static void CreateContainer(Element& element);
    static platform::ValueRef Finish(const Element& element);

    std::deque<Element> mStack;
    Element mCurrentElement;
    std::optional<platform::Dictionary::Map> mObjectMetadata;
    std::map<int16_t, platform::Dictionary::Map> mClassMetadata;
    ERepresentation mRootRepresentation;
    std::optional<int16_t> mCurrentClass;
    int16_t mNextClassID = 0;
    bool mWriteAllMetadata;
};

template <class T>
void plist_oarchive::save_override(const boost::serialization::nvp<T>& pair)
{
    using V = std::remove_const_t<T>;
    if constexpr (std::is_same_v<V, boost::serialization::collection_size_type> ||
                  std::is_same_v<V, boost::serialization::item_version_type>) {
        // The array's own length is the count; items have no versions.
    } else if constexpr (std::is_same_v<V, boost::logic::tribool>) {
        SaveTribool(pair.name(), pair.const_value());
    } else {
        if (CurrentIsDictionary()) {
            SaveStringElement(pair.name());
        } else {
            save_start(rep_None);
        }
        SaveValueElement(pair.const_value());
    }
}

template <class V>
void plist_oarchive::SaveValueElement(const V& value)
{
    static_assert(!std::is_enum_v<V>, "enumerations are archived as their numbers");
    if constexpr (IsPlainValue<V>) {
        save_start(rep_Array);
        save(value);
        save_end(rep_Array);
    } else if constexpr (IsArrayValue<V>::value) {
        save_start(rep_Array);
        boost::archive::save(*this, value);
        save_end(rep_Array);
    } else {
        save_start(rep_Dictionary);
        boost::archive::save(*this, value);
        save_end(rep_Dictionary);
    }
}

}  // namespace Utilities::serialization
