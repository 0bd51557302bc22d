// A holder of a value that must be of one kind K (platform::Array,
// Dictionary, String, Data or Number): making it from a value of another
// kind raises "Cannot convert from <kind> to <K>", and using an empty holder
// is a failed assertion. Its string form is also the target and source of
// boost::lexical_cast, for text that must be valid UTF-8.
#pragma once

#include "core/assertion.h"
#include "core/cf_holders.h"
#include "core/throw_with_backtrace.h"

#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>

namespace Utilities {

namespace Detail {

template <class K>
struct KindOf;
template <>
struct KindOf<platform::Array> {
    static constexpr platform::ValueKind value = platform::ValueKind::Array;
};
template <>
struct KindOf<platform::Dictionary> {
    static constexpr platform::ValueKind value = platform::ValueKind::Dictionary;
};
template <>
struct KindOf<platform::String> {
    static constexpr platform::ValueKind value = platform::ValueKind::String;
};
template <>
struct KindOf<platform::Data> {
    static constexpr platform::ValueKind value = platform::ValueKind::Data;
};
template <>
struct KindOf<platform::Number> {
    static constexpr platform::ValueKind value = platform::ValueKind::Number;
};

}  // namespace Detail

template <class K>
class MCFObject {
public:
    // Empty; only for reading through a stream (boost::lexical_cast).
    MCFObject() = default;

    // Holds the object or raises: OSError for a null object (through
    // ThrowIfNil), std::runtime_error for one of another kind. handOver says
    // that the caller's reference passes to the holder; it is released even
    // when the holder is not made.
    MCFObject(const platform::Object* object, bool handOver);
    explicit MCFObject(const CFTypeRef& object) : MCFObject(object.get(), false) {}

    // The object; an empty holder fails the assertion "mObject != nil".
    const K& operator*() const { return *get(); }
    const K* operator->() const { return get(); }
    const K* get() const;
    boost::intrusive_ptr<const K> ref() const { return boost::intrusive_ptr<const K>(get()); }

private:
    boost::intrusive_ptr<const K> mObject;
};

template <class K>
MCFObject<K>::MCFObject(const platform::Object* object, bool handOver)
{
    ThrowIfNil(object);
    // Adopting first means a handed-over reference is released on failure too.
    CFTypeRef held(object, !handOver);
    constexpr platform::ValueKind kind = Detail::KindOf<K>::value;
    if (object->kind() != kind) {
        ThrowWithBacktrace(std::runtime_error(std::string("Cannot convert from ") + object->kindName() + " to " +
                                              platform::KindName(kind)));
    }
    mObject = boost::static_pointer_cast<const K>(held);
}

template <class K>
const K* MCFObject<K>::get() const
{
    if (!mObject) AssertionFailedInFile("mObject != nil", __FILE__, __LINE__);
    return mObject.get();
}

// The string's UTF-8 bytes.
std::ostream& operator<<(std::ostream& stream, const MCFObject<platform::String>& string);
// Takes the whole rest of the stream as UTF-8; text that is not valid UTF-8
// raises OSError.
std::istream& operator>>(std::istream& stream, MCFObject<platform::String>& string);

}  // namespace Utilities
