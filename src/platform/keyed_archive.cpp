// Resolving the references of a keyed archive and handing each object to the
// decoder of its class.
#include "platform/keyed_archive.h"

#include "platform/property_list.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace platform {

// One reading of an archive: its objects, the decoders, and what has been
// decoded so far. An object is decoded once and shared by every reference;
// one met again while its own fields are still being decoded contains
// itself, which is an error rather than an endless descent.
class KeyedUnarchiving {
public:
    // The sizes are read from mObjects, not from the moved-from parameter, so mObjects must stay
    // declared before the two vectors. The classes are held by reference and must outlive this
    // object.
    KeyedUnarchiving(ArrayRef objects, const KeyedArchiveClasses& classes)
        : mObjects(std::move(objects)),
          mClasses(classes),
          mDecoded(mObjects->size()),
          mState(mObjects->size(), State::Unread)
    {
    }

    // Every reference is resolved here, and class decoders come back here through their
    // KeyedDecoder, so the descent is recursive. The state is kept apart from the result because a
    // decoded "$null" is a null pointer too, which alone could not be told from an object not yet
    // read.
    ArchivedObjectPtr object(uint32_t index)
    {
        if (index >= mObjects->size()) {
            throw KeyedArchiveError("reference to object " + std::to_string(index) + " of " +
                                    std::to_string(mObjects->size()));
        }
        switch (mState[index]) {
        case State::Decoded:
            return mDecoded[index];
        case State::Decoding:
            throw KeyedArchiveError("object " + std::to_string(index) + " contains itself");
        case State::Unread:
            break;
        }
        // Must be set before decode runs. If object 3 has a field that refers to object 3, the
        // nested call finds Decoding and throws; with the state still Unread it would recurse
        // until the stack ran out.
        mState[index] = State::Decoding;
        mDecoded[index] = decode(index);
        mState[index] = State::Decoded;
        return mDecoded[index];
    }

private:
    enum class State : uint8_t { Unread, Decoding, Decoded };

    // Plain values are wrapped as they are, while a dictionary is taken to be an instance of a
    // class and goes to that class's decoder.
    ArchivedObjectPtr decode(uint32_t index)
    {
        const ValueRef& stored = mObjects->at(index);
        switch (stored->kind()) {
        case ValueKind::String:
            // The archive's nil: its first object, by convention, is this text.
            if (static_cast<const String&>(*stored).utf8() == "$null") return nullptr;
            return std::make_shared<ArchivedValue>(stored);
        case ValueKind::Number:
        case ValueKind::Boolean:
        case ValueKind::Data:
        case ValueKind::Date:
            return std::make_shared<ArchivedValue>(stored);
        case ValueKind::Dictionary:
            return decodeInstance(index, static_cast<const Dictionary&>(*stored));
        // A bare array in the object table ends here as well: archived arrays are instances of a
        // class such as NSArray, with their elements under "NS.objects".
        default:
            throw KeyedArchiveError("object " + std::to_string(index) + " is a " + stored->kindName());
        }
    }

    ArchivedObjectPtr decodeInstance(uint32_t index, const Dictionary& fields)
    {
        const std::string className = classNameOf(index, fields);
        const KeyedClassDecoder* decoder = mClasses.find(className);
        if (decoder == nullptr) throw KeyedArchiveError("no decoder for class " + className);
        // Each level of nesting uses native stack, so the depth is bounded. The test comes before
        // the increment: with a limit of 256, 256 decoders may be active at once and the next one
        // throws.
        if (mDepth >= kMaxKeyedArchiveNesting) throw KeyedArchiveError("objects nested too deeply");
        ++mDepth;
        KeyedDecoder coder(*this, DictionaryRef(&fields), className);
        ArchivedObjectPtr decoded = (*decoder)(coder);
        --mDepth;
        return decoded;
    }

    // Reads the class description straight from the object table instead of through object(),
    // which would take that dictionary for an instance and demand a "$class" of it. The index
    // therefore needs its own range check here.
    std::string classNameOf(uint32_t index, const Dictionary& fields) const
    {
        const std::string where = "object " + std::to_string(index);
        const UidRef classReference = As<Uid>(fields.find("$class"));
        if (!classReference) throw KeyedArchiveError(where + " has no \"$class\"");
        if (classReference->index() >= mObjects->size()) throw KeyedArchiveError(where + ": class out of range");
        const DictionaryRef description = As<Dictionary>(mObjects->at(classReference->index()));
        const StringRef name = description ? As<String>(description->find("$classname")) : nullptr;
        if (!name) throw KeyedArchiveError(where + ": class without \"$classname\"");
        return name->utf8();
    }

    ArrayRef mObjects;
    const KeyedArchiveClasses& mClasses;
    std::vector<ArchivedObjectPtr> mDecoded;
    std::vector<State> mState;
    // The number of class decoders now running, one inside another; plain values do not count.
    size_t mDepth = 0;
};

// KeyedDecoder

KeyedDecoder::KeyedDecoder(KeyedUnarchiving& unarchiving, DictionaryRef fields, std::string className)
    : mUnarchiving(unarchiving), mFields(std::move(fields)), mClassName(std::move(className))
{
}

bool KeyedDecoder::containsValueForKey(std::string_view key) const
{
    return mFields->contains(key);
}

ValueRef KeyedDecoder::storedValueForKey(std::string_view key) const
{
    return mFields->find(key);
}

// A missing key gives null, but a value stored in place is an error. Fields that may be stored
// either way have to be looked at with storedValueForKey first, as DecodeString does.
ArchivedObjectPtr KeyedDecoder::decodeObjectForKey(std::string_view key)
{
    const ValueRef stored = mFields->find(key);
    if (!stored) return nullptr;
    const UidRef reference = As<Uid>(stored);
    if (!reference) fail(key, std::string("is a ") + stored->kindName() + ", not a reference");
    return mUnarchiving.object(reference->index());
}

std::vector<ArchivedObjectPtr> KeyedDecoder::decodeObjectsForKey(std::string_view key)
{
    const ValueRef stored = mFields->find(key);
    if (!stored) return {};
    const ArrayRef references = As<Array>(stored);
    if (!references) fail(key, std::string("is a ") + stored->kindName() + ", not an array");
    std::vector<ArchivedObjectPtr> objects;
    objects.reserve(references->size());
    for (const ValueRef& item : *references) {
        const UidRef reference = As<Uid>(item);
        if (!reference) fail(key, "holds something other than references");
        ArchivedObjectPtr object = mUnarchiving.object(reference->index());
        // Refusing nulls here is what lets ArchivedArray and ArchivedDictionary promise that their
        // elements are never null.
        if (!object) fail(key, "holds a null object");
        objects.push_back(std::move(object));
    }
    return objects;
}

int32_t KeyedDecoder::decodeIntForKey(std::string_view key)
{
    const ValueRef stored = mFields->find(key);
    if (!stored) return 0;
    // Booleans are a kind of their own, so they are tried before numbers and count as 1 or 0.
    if (const BooleanRef flag = As<Boolean>(stored)) return flag->value() ? 1 : 0;
    const NumberRef number = As<Number>(stored);
    if (!number) fail(key, std::string("is a ") + stored->kindName() + ", not a number");
    constexpr auto kLowest = std::numeric_limits<int32_t>::min();
    constexpr auto kHighest = std::numeric_limits<int32_t>::max();
    if (number->isReal()) {
        // The fraction is dropped before the range test, so 2147483647.9 is accepted as 2147483647
        // while 2147483648.0 is refused. The test is written as a negation so that NaN, for which
        // both comparisons are false, is refused too; converting it to an integer would be
        // undefined.
        const double real = std::trunc(number->toDouble());
        if (!(real >= kLowest && real <= kHighest)) fail(key, "does not fit in 32 bits");
        return static_cast<int32_t>(real);
    }
    // Values beyond the signed 64-bit range are ruled out first, so toInt64 is only asked for
    // numbers it can represent.
    if (number->isAboveSigned64() || number->toInt64() < kLowest || number->toInt64() > kHighest) {
        fail(key, "does not fit in 32 bits");
    }
    return static_cast<int32_t>(number->toInt64());
}

bool KeyedDecoder::decodeBoolForKey(std::string_view key)
{
    const ValueRef stored = mFields->find(key);
    if (!stored) return false;
    if (const BooleanRef flag = As<Boolean>(stored)) return flag->value();
    const NumberRef number = As<Number>(stored);
    if (!number) fail(key, std::string("is a ") + stored->kindName() + ", not a boolean");
    // Any nonzero number is true, 0.5 included, as nothing is truncated here. The "||" belongs to
    // the integer branch alone: a number above the signed 64-bit range is true whatever toInt64
    // makes of it.
    return number->isReal() ? number->toDouble() != 0 : number->toInt64() != 0 || number->isAboveSigned64();
}

// The problem is worded to follow the key, giving messages such as: NSArray "NS.objects" holds a
// null object.
void KeyedDecoder::fail(std::string_view key, std::string_view problem) const
{
    throw KeyedArchiveError(mClassName + " \"" + std::string(key) + "\" " + std::string(problem));
}

// Reading an archive

std::optional<std::string> ArchivedText(const ArchivedObjectPtr& object)
{
    // The cast of a null pointer gives null, so an archived "$null" needs no test of its own.
    // Instances of NSString work as well, because their decoder also returns an ArchivedValue.
    const auto* value = dynamic_cast<const ArchivedValue*>(object.get());
    if (value == nullptr) return std::nullopt;
    const StringRef text = As<String>(value->value());
    if (!text) return std::nullopt;
    return text->utf8();
}

KeyedArchiveResult UnarchiveObject(const ValueRef& archive, const KeyedArchiveClasses& classes,
                                   std::string_view topKey)
{
    KeyedArchiveResult result;
    const DictionaryRef root = As<Dictionary>(archive);
    const ArrayRef objects = root ? As<Array>(root->find("$objects")) : nullptr;
    const DictionaryRef top = root ? As<Dictionary>(root->find("$top")) : nullptr;
    if (!objects || !top) {
        result.error = "not a keyed archive: no \"$objects\" array or \"$top\" dictionary";
        return result;
    }
    try {
        KeyedUnarchiving unarchiving(objects, classes);
        // "$top" has the shape of an object's fields, so a KeyedDecoder can read it although it is
        // no entry of the object table; its errors then name "$top" as the class. A missing topKey
        // yields a null object with no error, which counts as success.
        KeyedDecoder topFields(unarchiving, top, "$top");
        result.object = topFields.decodeObjectForKey(topKey);
    } catch (const KeyedArchiveError& error) {
        result.error = error.what();
        result.object = nullptr;
    }
    return result;
}

KeyedArchiveResult UnarchiveObject(std::string_view bytes, const KeyedArchiveClasses& classes,
                                   std::string_view topKey)
{
    const PropertyListResult plist = ReadPropertyList(bytes);
    if (!plist) return {nullptr, plist.error};
    return UnarchiveObject(plist.value, classes, topKey);
}

}  // namespace platform
