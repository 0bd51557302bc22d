// Keyed archives: a graph of objects saved as one property list. "$objects"
// holds every object once, "$top" names the root objects, objects refer to
// one another by Uid, and an instance of a class is a dictionary of its
// fields whose "$class" refers to a dictionary with its "$classname".
//
// Reading gives each class name to the decoder registered for it; the
// decoder asks for its fields through a KeyedDecoder. The archive's own
// arrays, dictionaries and strings are always known. Damaged archives
// (a reference out of range, an object that contains itself, objects nested
// deeper than kMaxKeyedArchiveNesting, a field of the wrong kind, a class
// nobody decodes) are an error result, never a crash.
#pragma once

#include "platform/value.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

inline constexpr size_t kMaxKeyedArchiveNesting = 256;

// An object decoded from an archive. Decoders of registered classes return
// subclasses of their own; the archive's own kinds follow.
class ArchivedObject {
public:
    virtual ~ArchivedObject() = default;
};
using ArchivedObjectPtr = std::shared_ptr<const ArchivedObject>;

// A value stored as it is: text, number, boolean, data or date.
class ArchivedValue final : public ArchivedObject {
public:
    explicit ArchivedValue(ValueRef value) : mValue(std::move(value)) {}
    const ValueRef& value() const { return mValue; }

private:
    ValueRef mValue;
};

// An array's elements, in order; never null.
class ArchivedArray final : public ArchivedObject {
public:
    explicit ArchivedArray(std::vector<ArchivedObjectPtr> items) : mItems(std::move(items)) {}
    const std::vector<ArchivedObjectPtr>& items() const { return mItems; }

private:
    std::vector<ArchivedObjectPtr> mItems;
};

// A dictionary's keys and values, in the archive's order; never null.
class ArchivedDictionary final : public ArchivedObject {
public:
    using Entry = std::pair<ArchivedObjectPtr, ArchivedObjectPtr>;
    explicit ArchivedDictionary(std::vector<Entry> entries) : mEntries(std::move(entries)) {}
    const std::vector<Entry>& entries() const { return mEntries; }

private:
    std::vector<Entry> mEntries;
};

// The text of an archived string, or nothing for null and other objects.
std::optional<std::string> ArchivedText(const ArchivedObjectPtr& object);

// A damaged archive, thrown by KeyedDecoder and by decoders that find a
// field they cannot use; reading the archive turns it into its error result.
class KeyedArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class KeyedUnarchiving;

// The fields of the one object being decoded, given to its class's decoder
// for the length of the call.
class KeyedDecoder {
public:
    KeyedDecoder(KeyedUnarchiving& unarchiving, DictionaryRef fields, std::string className);
    KeyedDecoder(const KeyedDecoder&) = delete;
    KeyedDecoder& operator=(const KeyedDecoder&) = delete;

    const std::string& className() const { return mClassName; }
    bool containsValueForKey(std::string_view key) const;
    // The field as it is stored, for classes that keep plain values in place.
    ValueRef storedValueForKey(std::string_view key) const;

    // The object the key refers to, decoded (once per archive, however many
    // refer to it); null when the key is missing or refers to "$null".
    ArchivedObjectPtr decodeObjectForKey(std::string_view key);
    // The objects an array of references under the key refers to, in order;
    // empty when the key is missing; a null among them is an error.
    std::vector<ArchivedObjectPtr> decodeObjectsForKey(std::string_view key);
    // 0 when the key is missing; a number outside the 32-bit range is an error.
    int32_t decodeIntForKey(std::string_view key);
    // false when the key is missing.
    bool decodeBoolForKey(std::string_view key);

    // A KeyedArchiveError naming the class and the key; never the value,
    // which may be a password.
    [[noreturn]] void fail(std::string_view key, std::string_view problem) const;

private:
    KeyedUnarchiving& mUnarchiving;
    DictionaryRef mFields;
    std::string mClassName;
};

// Makes the object of one class from its fields; throws KeyedArchiveError
// for fields it cannot use, and lets the KeyedDecoder's own pass: either
// ends the reading of the whole archive.
using KeyedClassDecoder = std::function<ArchivedObjectPtr(KeyedDecoder&)>;

// The decoders by class name. A new one knows the archive's arrays,
// dictionaries and strings.
class KeyedArchiveClasses {
public:
    KeyedArchiveClasses();

    void add(const std::string& className, KeyedClassDecoder decoder);
    const KeyedClassDecoder* find(const std::string& className) const;

private:
    std::map<std::string, KeyedClassDecoder> mDecoders;
};

struct KeyedArchiveResult {
    ArchivedObjectPtr object;  // null also when the archive holds none under the key
    std::string error;         // why reading failed, for logs; empty on success
    explicit operator bool() const { return error.empty(); }
};

// The object under the key of "$top" ("root", where archivers put the one
// object they were given).
KeyedArchiveResult UnarchiveObject(const ValueRef& archive, const KeyedArchiveClasses& classes,
                                   std::string_view topKey = "root");
// The same from property-list bytes of either form.
KeyedArchiveResult UnarchiveObject(std::string_view bytes, const KeyedArchiveClasses& classes,
                                   std::string_view topKey = "root");

}  // namespace platform
