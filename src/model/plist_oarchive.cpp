/*
 * Builds a property list from the inside out as boost.serialization saves values in turn.
 * save_start sets the current element aside on mStack and opens a child, the typed save calls fill
 * it, and save_end turns it into a finished value and hands it to the container it came from. A
 * dictionary entry takes two children in a row, the name and then the value. Class versions and
 * names collect separately by class number until GetPropertyList puts them into the root.
 */
#include "model/plist_oarchive.h"

#include "core/assertion.h"

#include <boost/assert.hpp>
#include "core/throw_with_backtrace.h"

#include <stdexcept>

namespace Utilities::serialization {

plist_oarchive::plist_oarchive(ERepresentation root, bool writeAllMetadata)
    : common_oarchive(boost::archive::no_header | boost::archive::no_tracking),
      mRootRepresentation(root),
      mWriteAllMetadata(writeAllMetadata)
{
    // The root container exists from the start, so an archive into which nothing is saved still
    // gives an empty array or dictionary.
    mCurrentElement.representation = root;
    CreateContainer(mCurrentElement);
}

void plist_oarchive::CreateContainer(Element& element)
{
    // Content already there is kept. That lets save_end call this on every element: a plain value
    // stays a value, and an element that received nothing becomes an empty container.
    if (element.content != Content::None) return;
    BOOST_ASSERT(element.representation == rep_Array or element.representation == rep_Dictionary);
    element.content = element.representation == rep_Array ? Content::Array : Content::Dictionary;
}

platform::ValueRef plist_oarchive::Finish(const Element& element)
{
    switch (element.content) {
    case Content::Value: return element.value;
    case Content::Array: return platform::Array::Create(element.items);
    case Content::Dictionary: return platform::Dictionary::Create(element.entries);
    case Content::None: break;
    }
    return {};
}

// ---- Elements ----

void plist_oarchive::save_start(ERepresentation representation)
{
    BOOST_ASSERT(mCurrentElement.representation == rep_Array or mCurrentElement.representation == rep_Dictionary);
    CreateContainer(mCurrentElement);
    // Metadata waits in mObjectMetadata because the class number arrives before the object's first
    // child. It goes into the current container now, before that child is opened.
    if (mObjectMetadata) {
        if (mCurrentElement.content == Content::Dictionary) {
            mCurrentElement.entries[kMetadataKey] = platform::Dictionary::Create(*mObjectMetadata);
        } else if (mCurrentElement.content == Content::Array) {
            (*mObjectMetadata)[kMetadataKey] = platform::MakeString("");
            // The reader looks for metadata only at item 0, and only in a dictionary with the
            // marker entry.
            mCurrentElement.items.insert(mCurrentElement.items.begin(),
                                         platform::Dictionary::Create(*mObjectMetadata));
        }
        // Cleared so that the child does not receive its parent's metadata as well.
        mObjectMetadata.reset();
    }
    // rep_None stops here: the metadata is placed, but no element is opened.
    if (representation == rep_None) return;
    mStack.push_back(std::move(mCurrentElement));
    mCurrentElement = Element();
    mCurrentElement.representation = representation;
}

void plist_oarchive::save_end(ERepresentation representation)
{
    if (representation == rep_None) return;
    CreateContainer(mCurrentElement);
    platform::ValueRef object = Finish(mCurrentElement);
    BOOST_ASSERT(object);
    BOOST_ASSERT(!mStack.empty());
    Element& container = mStack.back();
    BOOST_ASSERT(container.representation == rep_Array or container.representation == rep_Dictionary);
    BOOST_ASSERT(container.content == Content::Array or container.content == Content::Dictionary);
    if (container.content == Content::Array) {
        BOOST_ASSERT(!container.pendingKey);
        container.items.push_back(std::move(object));
    } else if (!container.pendingKey) {
        // In a dictionary the first finished child is the key and the next one its value. Saving 5
        // as "Count" first parks "Count" here, then stores 5 under it and clears the key for the
        // next pair.
        container.pendingKey = std::move(object);
    } else {
        const platform::StringRef key = platform::As<platform::String>(container.pendingKey);
        BOOST_ASSERT(key);
        // A name saved twice in one dictionary keeps the later value.
        container.entries[key->utf8()] = std::move(object);
        container.pendingKey.reset();
    }
    // container refers into mStack, so it has to be moved out before the pop.
    mCurrentElement = std::move(container);
    mStack.pop_back();
}

void plist_oarchive::SetValue(platform::ValueRef value)
{
    // Marks the element as a plain value, so CreateContainer leaves it alone and Finish returns
    // the value itself.
    mCurrentElement.content = Content::Value;
    mCurrentElement.value = std::move(value);
    mCurrentElement.items.clear();
    mCurrentElement.entries.clear();
}

void plist_oarchive::SaveStringElement(const std::string& text)
{
    // Serves dictionary keys as well as texts; save_end decides which from the container's state.
    save_start(rep_Array);
    save(text);
    save_end(rep_Array);
}

void plist_oarchive::SaveBoolElement(bool value)
{
    save_start(rep_Array);
    save(value);
    save_end(rep_Array);
}

void plist_oarchive::SaveTribool(const char* name, boost::logic::tribool value)
{
    if (CurrentIsDictionary()) {
        // Indeterminate is the absence of the entry.
        if (boost::logic::indeterminate(value)) return;
        // The name is saved only once a value is certain to follow, because a lone key would take
        // the next saved name as its value.
        SaveStringElement(name);
        SaveBoolElement(bool(value));
        return;
    }
    save_start(rep_None);
    SaveValueElement(value);
}

// ---- Values ----

void plist_oarchive::save(bool value)
{
    SetValue(platform::Boolean::From(value));
}

void plist_oarchive::save(short value)
{
    SetValue(platform::Number::Create(platform::NumberType::SInt16, value));
}

void plist_oarchive::save(int value)
{
    SetValue(platform::Number::CreateInt32(value));
}

void plist_oarchive::save(unsigned int value)
{
    // 4294967295 is stored as -1, which the reader turns back.
    SetValue(platform::Number::CreateInt32(int32_t(value)));
}

void plist_oarchive::save(unsigned long value)
{
    SetValue(platform::Number::CreateInt64(int64_t(value)));
}

void plist_oarchive::save(unsigned long long value)
{
    // Values from 2^63 upward are stored as negative numbers.
    SetValue(platform::Number::CreateInt64(int64_t(value)));
}

void plist_oarchive::save(float value)
{
    SetValue(platform::Number::CreateReal(platform::NumberType::Float32, value));
}

void plist_oarchive::save(const std::string& value)
{
    platform::StringRef text = platform::String::Create(value);
    // Stored text that is not UTF-8 would make the whole list unreadable at
    // the next start; the save fails instead and the old copy stays.
    if (!text) ThrowWithBacktrace(std::invalid_argument("A text to be saved is not valid UTF-8"));
    SetValue(std::move(text));
}

// ---- Metadata ----

void plist_oarchive::SaveClassID(int16_t id)
{
    // The number is left out when it equals the count of numbers saved so far, which the reader
    // assigns by itself. The first class, 0, needs no entry; saving 0 again when the count is 1
    // writes "class id" 0.
    if (id != mNextClassID || mWriteAllMetadata) {
        if (!mObjectMetadata) mObjectMetadata.emplace();
        (*mObjectMetadata)["class id"] = platform::Number::Create(platform::NumberType::SInt16, id);
    }
    ++mNextClassID;
    mCurrentClass = id;
}

void plist_oarchive::AddClassMetadata(const std::string& key, platform::ValueRef value)
{
    // SaveClassID must come first, as it selects the class these entries are filed under.
    BOOST_ASSERT(mCurrentClass);
    mClassMetadata[*mCurrentClass][key] = std::move(value);
}

void plist_oarchive::save_override(const boost::archive::version_type& version)
{
    // Version 0 is what the reader assumes without an entry, while an optional's version 1 is
    // written.
    if (unsigned(version) != 0 || mWriteAllMetadata) {
        AddClassMetadata("version", platform::Number::CreateInt32(int32_t(unsigned(version))));
    }
}

void plist_oarchive::save_override(const boost::archive::object_id_type&)
{
    AssertionFailed("false", __func__, __FILE__, __LINE__);
}

void plist_oarchive::save_override(const boost::archive::object_reference_type&)
{
    AssertionFailed("false", __func__, __FILE__, __LINE__);
}

void plist_oarchive::save_override(const boost::archive::class_id_type& id)
{
    SaveClassID(int16_t(id));
}

void plist_oarchive::save_override(const boost::archive::class_id_optional_type& id)
{
    SaveClassID(int16_t(boost::archive::class_id_type(id)));
}

void plist_oarchive::save_override(const boost::archive::class_id_reference_type& id)
{
    SaveClassID(int16_t(boost::archive::class_id_type(id)));
}

void plist_oarchive::save_override(const boost::archive::class_name_type& name)
{
    const platform::StringRef text = platform::String::Create(static_cast<const char*>(name));
    BOOST_ASSERT(text);
    AddClassMetadata("class name", text);
}

void plist_oarchive::save_override(const boost::archive::tracking_type& tracking)
{
    const bool inValue = tracking;
    // Tracking is off for the archive and the reader reports false without looking, so true could
    // not be restored.
    BOOST_ASSERT(inValue == false);
}

// ---- Result ----

platform::ValueRef plist_oarchive::GetPropertyList() const
{
    BOOST_ASSERT(mStack.empty());
    // Works on a copy: the metadata goes into the result only, and a second call does not insert
    // it again.
    Element root = mCurrentElement;
    if (!mClassMetadata.empty()) {
        platform::Dictionary::Map metadata;
        for (const auto& [id, entries] : mClassMetadata) {
            metadata[std::to_string(id)] = platform::Dictionary::Create(entries);
        }
        if (mRootRepresentation == rep_Dictionary) {
            root.entries[kMetadataKey] = platform::Dictionary::Create(std::move(metadata));
        } else {
            // A root array has no keys, so the metadata becomes its first item, with the marker
            // that CarriedMetadata in the reader looks for.
            metadata[kMetadataKey] = platform::MakeString("");
            root.items.insert(root.items.begin(), platform::Dictionary::Create(std::move(metadata)));
        }
    }
    // An array holding only 5 becomes 5, which the reader wraps in an array again. A single array
    // or dictionary keeps its outer array, since the reader would otherwise take it for the root
    // itself. Class metadata counts as an item, so one value beside it is not unwrapped.
    if (root.content == Content::Array && root.items.size() == 1) {
        const platform::ValueRef& only = root.items.front();
        if (only->kind() != platform::ValueKind::Array && only->kind() != platform::ValueKind::Dictionary) return only;
    }
    return Finish(root);
}

}  // namespace Utilities::serialization
