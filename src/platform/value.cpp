// Reference counting, the simple kinds, deep equality and hashing, builders.
#include "platform/value.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

namespace platform {

// Relaxed order is enough for an increment: whoever adds a holder can already reach the object,
// and nothing is read or published on the strength of the new count.
void intrusive_ptr_add_ref(const Object* object)
{
    object->mRefs.fetch_add(1, std::memory_order_relaxed);
}

// A new object starts with a count of 0 and its first holder raises it to 1, so the release that
// finds 1 is the last one and deletes the object.
void intrusive_ptr_release(const Object* object)
{
    // acq_rel: the thread that deletes must see every other holder's writes.
    if (object->mRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete object;
}

const char* KindName(ValueKind kind)
{
    switch (kind) {
    case ValueKind::String: return "CFString";
    case ValueKind::Number: return "CFNumber";
    case ValueKind::Boolean: return "CFBoolean";
    case ValueKind::Data: return "CFData";
    case ValueKind::Date: return "CFDate";
    case ValueKind::Array: return "CFArray";
    case ValueKind::Dictionary: return "CFDictionary";
    case ValueKind::Url: return "CFURL";
    case ValueKind::Uuid: return "CFUUID";
    case ValueKind::Uid: return "CFKeyedArchiverUID";
    }
    // Reached only for a value outside the enumeration, since each enumerator returns above. The
    // texts are string literals, so callers may keep the pointer.
    return "CFType";
}

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t size = text.size();
    size_t i = 0;
    while (i < size) {
        unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The lead byte sets the sequence length, its first payload bits, and the smallest code
        // point that needs this length. A stray continuation byte (10xxxxxx) matches no pattern
        // and is refused.
        size_t length;
        uint32_t minimum;
        uint32_t code;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, minimum = 0x80, code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, minimum = 0x800, code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, minimum = 0x10000, code = lead & 0x07;
        } else {
            return false;
        }
        // Checked before the inner loop reads ahead, so text cut off in the middle of a character
        // is refused without reading past its end.
        if (size - i < length) return false;
        for (size_t k = 1; k < length; ++k) {
            unsigned char next = bytes[i + k];
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Examples: C0 80 decodes to 0, below the minimum 0x80, so it is overlong; ED A0 80
        // decodes to 0xD800, a surrogate; F4 90 80 80 decodes to 0x110000, above the last code
        // point.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// The result depends on the order of the calls, so arrays with the same items in another order
// normally hash differently. The arithmetic is unsigned and may wrap around.
size_t CombineHash(size_t seed, size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace

// String

String::String(std::string text) : Object(ValueKind::String), mText(std::move(text)) {}

StringRef String::Create(std::string_view utf8)
{
    // The one gate into String: the constructor is private and checks nothing, so utf16Length can
    // count on well-formed text. Empty text is valid and gives a String, not an empty holder.
    if (!IsValidUtf8(utf8)) return {};
    return StringRef(new String(std::string(utf8)));
}

size_t String::utf16Length() const
{
    // Every code point takes one unit except those above U+FFFF (a pair);
    // continuation bytes count nothing, four-byte leads count two.
    size_t units = 0;
    // The loop variable is unsigned so that the comparison with 0xF0 works where char is signed.
    // Bytes 61, E2 82 AC and F0 9F 98 80 count 1, 1 and 2: four units.
    for (unsigned char byte : mText) {
        if ((byte & 0xC0) == 0x80) continue;
        units += (byte >= 0xF0) ? 2 : 1;
    }
    return units;
}

// Boolean

Boolean::Boolean(bool value) : Object(ValueKind::Boolean), mValue(value) {}

// The two constants are never destroyed, so objects torn down at exit may
// still use them.
const BooleanRef& Boolean::True()
{
    // The holder itself lives on the heap and is never released, so the count cannot fall to 0.
    // Initialising a function-local static is thread-safe, so concurrent first calls get the same
    // object.
    static const BooleanRef* constant = new BooleanRef(new Boolean(true));
    return *constant;
}

const BooleanRef& Boolean::False()
{
    static const BooleanRef* constant = new BooleanRef(new Boolean(false));
    return *constant;
}

// Data

Data::Data(std::vector<uint8_t> bytes) : Object(ValueKind::Data), mBytes(std::move(bytes)) {}

DataRef Data::Create(std::vector<uint8_t> bytes)
{
    return DataRef(new Data(std::move(bytes)));
}

DataRef Data::Create(std::string_view bytes)
{
    // Copies by length, so NUL bytes are kept, and each char converts modulo 256: a byte 0xFF
    // stays 255 even where char is signed.
    return DataRef(new Data(std::vector<uint8_t>(bytes.begin(), bytes.end())));
}

// Date

namespace {
// Seconds from 1 January 1970 to 1 January 2001.
constexpr double kUnixTimeOf2001 = 978307200.0;
}  // namespace

Date::Date(double seconds) : Object(ValueKind::Date), mSeconds(seconds) {}

DateRef Date::Create(double secondsSince2001)
{
    return DateRef(new Date(secondsSince2001));
}

DateRef Date::FromUnixTime(double secondsSince1970)
{
    // Unix time 978307200 becomes 0 here, and earlier moments become negative; unixTime adds the
    // same offset back.
    return Create(secondsSince1970 - kUnixTimeOf2001);
}

double Date::unixTime() const
{
    return mSeconds + kUnixTimeOf2001;
}

// Uid

Uid::Uid(uint32_t index) : Object(ValueKind::Uid), mIndex(index) {}

UidRef Uid::Create(uint32_t index)
{
    return UidRef(new Uid(index));
}

// Array and Dictionary

Array::Array(std::vector<ValueRef> items) : Object(ValueKind::Array), mItems(std::move(items)) {}

// Items may be empty holders: nothing here refuses them, and Equal and Hash both allow for them.
ArrayRef Array::Create(std::vector<ValueRef> items)
{
    return ArrayRef(new Array(std::move(items)));
}

Dictionary::Dictionary(Map entries) : Object(ValueKind::Dictionary), mEntries(std::move(entries)) {}

DictionaryRef Dictionary::Create(Map entries)
{
    return DictionaryRef(new Dictionary(std::move(entries)));
}

ValueRef Dictionary::find(std::string_view key) const
{
    // The map compares std::string keys only, so each lookup builds a temporary string from the
    // view.
    auto found = mEntries.find(std::string(key));
    // A key stored with an empty holder gives the same answer as a missing key, so contains, which
    // relies on find, reports false for both.
    return found == mEntries.end() ? ValueRef() : found->second;
}

// Builders

ArrayBuilder::ArrayBuilder(const ArrayRef& start)
{
    // Copies the holders, not the values: the starting array is left as it was and its items are
    // shared. An empty holder starts an empty array.
    if (start) mItems = start->items();
}

ArrayBuilder& ArrayBuilder::append(ValueRef value)
{
    mItems.push_back(std::move(value));
    return *this;
}

ArrayBuilder& ArrayBuilder::removeAt(size_t index)
{
    // An index past the end is ignored; erasing there would be undefined behaviour.
    if (index < mItems.size()) mItems.erase(mItems.begin() + static_cast<std::ptrdiff_t>(index));
    return *this;
}

ArrayRef ArrayBuilder::build() const
{
    // Passes a copy of the items, so the builder can go on changing afterwards without touching an
    // array it has already handed out.
    return Array::Create(mItems);
}

DictionaryBuilder::DictionaryBuilder(const DictionaryRef& start)
{
    if (start) mEntries = start->entries();
}

DictionaryBuilder& DictionaryBuilder::set(const std::string& key, ValueRef value)
{
    // An empty holder erases the key, so set never stores one. UserDefaults relies on this: its
    // pending removals are empty holders passed straight to set.
    if (value) {
        mEntries[key] = std::move(value);
    } else {
        mEntries.erase(key);
    }
    return *this;
}

DictionaryBuilder& DictionaryBuilder::remove(const std::string& key)
{
    mEntries.erase(key);
    return *this;
}

ValueRef DictionaryBuilder::find(std::string_view key) const
{
    auto found = mEntries.find(std::string(key));
    return found == mEntries.end() ? ValueRef() : found->second;
}

DictionaryRef DictionaryBuilder::build() const
{
    // Copies the entries, as ArrayBuilder does, so each call gives an independent dictionary that
    // shares the values.
    return Dictionary::Create(mEntries);
}

// Equality and hashing

namespace {

// A real that is a whole number within the 64-bit range, as that integer.
std::optional<int64_t> ExactInteger(double real)
{
    // Infinity equals its own truncation, so the finite test is needed to turn it away.
    if (!std::isfinite(real) || real != std::trunc(real)) return std::nullopt;
    // The bounds are -2^63, which fits, and 2^63, which does not, hence the uneven comparisons.
    // Casting a double outside this range to int64_t would be undefined.
    if (real < -9223372036854775808.0 || real >= 9223372036854775808.0) return std::nullopt;
    return static_cast<int64_t>(real);
}

bool EqualNumbers(const Number& a, const Number& b)
{
    // The low 64 bits alone are not enough: 2^64 - 1 and -1 share them, and only the
    // isAboveSigned64 flag tells them apart.
    if (!a.isReal() && !b.isReal()) return a.toInt64() == b.toInt64() && a.isAboveSigned64() == b.isAboveSigned64();
    if (a.isReal() && b.isReal()) {
        double x = a.toDouble(), y = b.toDouble();
        // NaN counts as equal to NaN here, unlike in plain floating-point comparison, so a number
        // holding NaN equals another one that does.
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    // One integer, one real: equal only when the real is exactly that integer;
    // comparing as doubles would call 2^53 + 1 equal to 2^53.
    const Number& integer = a.isReal() ? b : a;
    const Number& real = a.isReal() ? a : b;
    auto exact = ExactInteger(real.toDouble());
    // An integer above the signed range never equals a real: its toInt64 has wrapped to a negative
    // value, which could otherwise match a negative real by accident.
    return exact && *exact == integer.toInt64() && !integer.isAboveSigned64();
}

// Must agree with EqualNumbers: numbers that compare equal have to hash alike. The reverse is not
// needed, so -1 and 2^64 - 1 may share a hash.
size_t HashNumber(const Number& number)
{
    if (!number.isReal()) return std::hash<int64_t>()(number.toInt64());
    double real = number.toDouble();
    // Whole reals hash as their integer so that 1 and 1.0 hash alike.
    if (auto exact = ExactInteger(real)) return std::hash<int64_t>()(*exact);
    // One fixed value for every NaN, whatever its bits, because EqualNumbers treats them as equal.
    if (std::isnan(real)) return 0x7ff8;
    return std::hash<double>()(real);
}

}  // namespace

bool Equal(const Object& a, const Object& b)
{
    if (&a == &b) return true;
    // Past this point both objects have the same kind, which is what makes the static_casts below
    // valid. It also means that Boolean true never equals the number 1.
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
    case ValueKind::String:
        return static_cast<const String&>(a).utf8() == static_cast<const String&>(b).utf8();
    case ValueKind::Number:
        return EqualNumbers(static_cast<const Number&>(a), static_cast<const Number&>(b));
    case ValueKind::Boolean:
        return static_cast<const Boolean&>(a).value() == static_cast<const Boolean&>(b).value();
    case ValueKind::Data:
        return static_cast<const Data&>(a).bytes() == static_cast<const Data&>(b).bytes();
    case ValueKind::Date:
        return static_cast<const Date&>(a).secondsSince2001() ==
               static_cast<const Date&>(b).secondsSince2001();
    case ValueKind::Array: {
        const auto& x = static_cast<const Array&>(a).items();
        const auto& y = static_cast<const Array&>(b).items();
        // The size test lets the loop index both arrays with one counter. Nested containers
        // recurse through the holder overload, which accepts empty holders.
        if (x.size() != y.size()) return false;
        for (size_t i = 0; i < x.size(); ++i) {
            if (!Equal(x[i], y[i])) return false;
        }
        return true;
    }
    case ValueKind::Dictionary: {
        const auto& x = static_cast<const Dictionary&>(a).entries();
        const auto& y = static_cast<const Dictionary&>(b).entries();
        if (x.size() != y.size()) return false;
        // Both maps are sorted by key, so equal dictionaries list their keys in the same order and
        // can be walked in step. The size test above keeps j from running past its end.
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j) {
            if (i->first != j->first || !Equal(i->second, j->second)) return false;
        }
        return true;
    }
    case ValueKind::Url:
        return static_cast<const Url&>(a).text() == static_cast<const Url&>(b).text();
    case ValueKind::Uuid:
        return static_cast<const Uuid&>(a).bytes() == static_cast<const Uuid&>(b).bytes();
    case ValueKind::Uid:
        return static_cast<const Uid&>(a).index() == static_cast<const Uid&>(b).index();
    }
    return false;
}

bool Equal(const ValueRef& a, const ValueRef& b)
{
    // With at least one holder empty, they are equal only if both are; the dereference below then
    // has two real objects.
    if (!a || !b) return !a && !b;
    return Equal(*a, *b);
}

// Follows Equal: equal values must give equal hashes, so a change to how a kind is compared needs
// a matching change here. Starting from the kind sets apart values with similar contents, such as
// a String and a Url with the same text.
size_t Hash(const Object& value)
{
    size_t seed = static_cast<size_t>(value.kind());
    switch (value.kind()) {
    case ValueKind::String:
        return CombineHash(seed, std::hash<std::string>()(static_cast<const String&>(value).utf8()));
    case ValueKind::Number:
        return CombineHash(seed, HashNumber(static_cast<const Number&>(value)));
    case ValueKind::Boolean:
        return CombineHash(seed, static_cast<const Boolean&>(value).value() ? 1 : 0);
    case ValueKind::Data:
        return CombineHash(seed, std::hash<std::string_view>()(static_cast<const Data&>(value).view()));
    case ValueKind::Date: {
        double seconds = static_cast<const Date&>(value).secondsSince2001();
        // 0.0 and -0.0 compare equal in Equal, so both are hashed as 0.0.
        return CombineHash(seed, std::hash<double>()(seconds == 0 ? 0.0 : seconds));
    }
    case ValueKind::Array:
        for (const auto& item : static_cast<const Array&>(value)) {
            // An empty item adds 0 instead of being skipped, so its place in the array still
            // affects the result.
            seed = CombineHash(seed, item ? Hash(*item) : 0);
        }
        return seed;
    case ValueKind::Dictionary:
        // Entries come in key order, so the order in which they were inserted does not change the
        // hash.
        for (const auto& [key, item] : static_cast<const Dictionary&>(value)) {
            seed = CombineHash(seed, std::hash<std::string>()(key));
            seed = CombineHash(seed, item ? Hash(*item) : 0);
        }
        return seed;
    case ValueKind::Url:
        return CombineHash(seed, std::hash<std::string>()(static_cast<const Url&>(value).text()));
    case ValueKind::Uuid: {
        const auto& bytes = static_cast<const Uuid&>(value).bytes();
        // Views the sixteen bytes in place with an explicit length, so zero bytes are hashed too;
        // the view is valid while value lives.
        std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return CombineHash(seed, std::hash<std::string_view>()(view));
    }
    case ValueKind::Uid:
        return CombineHash(seed, static_cast<const Uid&>(value).index());
    }
    return seed;
}

}  // namespace platform
