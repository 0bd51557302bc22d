// Reference-counted immutable values: the system's property-list data model.
//
// Every value is an Object with a kind; holders are boost::intrusive_ptr, so
// copying a holder retains and destroying it releases. Values never change
// after they are made; ArrayBuilder and DictionaryBuilder assemble new ones.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ValueKind {
    String,
    Number,
    Boolean,
    Data,
    Date,
    Array,
    Dictionary,
    Url,
    Uuid,
    Uid,
};

// The platform's name for a kind, as error texts show it ("CFString", "CFArray"...).
const char* KindName(ValueKind kind);

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ValueKind kind() const { return mKind; }
    const char* kindName() const { return KindName(mKind); }

    // How many holders share this object; for tests of ownership.
    long retainCount() const { return mRefs.load(std::memory_order_relaxed); }

    friend void intrusive_ptr_add_ref(const Object* object);
    friend void intrusive_ptr_release(const Object* object);

protected:
    explicit Object(ValueKind kind) : mKind(kind) {}
    virtual ~Object() = default;

private:
    const ValueKind mKind;
    mutable std::atomic<long> mRefs{0};
};

// Each concrete kind below names its ValueKind as kKind, so As<K> can test for it.
class String;
class Number;
class Boolean;
class Data;
class Date;
class Array;
class Dictionary;
class Url;
class Uuid;
class Uid;

using ValueRef = boost::intrusive_ptr<const Object>;
using StringRef = boost::intrusive_ptr<const String>;
using NumberRef = boost::intrusive_ptr<const Number>;
using BooleanRef = boost::intrusive_ptr<const Boolean>;
using DataRef = boost::intrusive_ptr<const Data>;
using DateRef = boost::intrusive_ptr<const Date>;
using ArrayRef = boost::intrusive_ptr<const Array>;
using DictionaryRef = boost::intrusive_ptr<const Dictionary>;
using UrlRef = boost::intrusive_ptr<const Url>;
using UuidRef = boost::intrusive_ptr<const Uuid>;
using UidRef = boost::intrusive_ptr<const Uid>;

// Unicode text, held as UTF-8.
class String final : public Object {
public:
    static constexpr ValueKind kKind = ValueKind::String;

    // An empty holder when the bytes are not valid UTF-8.
    static StringRef Create(std::string_view utf8);

    const std::string& utf8() const { return mText; }
    // Length in UTF-16 code units, as the platform counts string lengths.
    size_t utf16Length() const;

private:
    explicit String(std::string text);
    std::string mText;
};

// The stored representation of a number; conversions between them follow C's
// rules (integers to narrower integers keep the low bits, reals to integers
// truncate toward zero and saturate at the range, NaN gives 0).
enum class NumberType {
    SInt8,
    SInt16,
    SInt32,
    SInt64,
    Float32,
    Float64,
};

class Number final : public Object {
public:
    static constexpr ValueKind kKind = ValueKind::Number;

    // The value converted to the given type as C converts it: Create(SInt8, 300)
    // holds 44, CreateReal(SInt32, -2.7) holds -2, CreateReal(Float32, 0.1)
    // holds the float nearest to 0.1.
    static NumberRef Create(NumberType type, int64_t value);
    static NumberRef CreateReal(NumberType type, double value);
    static NumberRef CreateInt32(int32_t value) { return Create(NumberType::SInt32, value); }
    static NumberRef CreateInt64(int64_t value) { return Create(NumberType::SInt64, value); }
    static NumberRef CreateDouble(double value) { return CreateReal(NumberType::Float64, value); }
    // An SInt64 number; one above the SInt64 range keeps its unsigned value,
    // as stored property lists may hold it.
    static NumberRef CreateUInt64(uint64_t value);

    NumberType type() const { return mType; }
    // True for an integer above the SInt64 range; toUInt64 gives its value,
    // toInt64 the low 64 bits as C converts them.
    bool isAboveSigned64() const { return mAboveSigned64; }
    uint64_t toUInt64() const { return static_cast<uint64_t>(toInt64()); }
    bool isReal() const { return mType == NumberType::Float32 || mType == NumberType::Float64; }

    int8_t toInt8() const;
    int16_t toInt16() const;
    int32_t toInt32() const;
    int64_t toInt64() const;
    float toFloat() const;
    double toDouble() const;

private:
    Number(NumberType type, int64_t integer, double real);
    NumberType mType;
    int64_t mInteger;
    double mReal;
    bool mAboveSigned64 = false;
};

class Boolean final : public Object {
public:
    static constexpr ValueKind kKind = ValueKind::Boolean;

    static const BooleanRef& True();
    static const BooleanRef& False();
    static const BooleanRef& From(bool value) { return value ? True() : False(); }

    bool value() const { return mValue; }

private:
    explicit Boolean(bool value);
    bool mValue;
};

class Data final : public Object {
public:
    static constexpr ValueKind kKind = ValueKind::Data;

    static DataRef Create(std::vector<uint8_t> bytes);
    static DataRef Create(std::string_view bytes);

    const std::vector<uint8_t>& bytes() const { return mBytes; }
    size_t size() const { return mBytes.size(); }
    std::string_view view() const
    {
        return {reinterpret_cast<const char*>(mBytes.data()), mBytes.size()};
    }

private:
    explicit Data(std::vector<uint8_t> bytes);
    std::vector<uint8_t> mBytes;
};

// A moment in time: seconds since 1 January 2001 00:00:00 UTC, as property
// lists store dates.
class Date final : public Object {
public:
    static constexpr ValueKind kKind = ValueKind::Date;

    static DateRef Create(double secondsSince2001);
    static DateRef FromUnixTime(double secondsSince1970);

    double secondsSince2001() const { return mSeconds; }
    double unixTime() const;

private:
    explicit Date(double seconds);
    double mSeconds;
};

class Array final : public Object {
public:
    static constexpr ValueKind kKind = ValueKind::Array;

    static ArrayRef Create(std::vector<ValueRef> items = {});

    size_t size() const { return mItems.size(); }
    bool empty() const { return mItems.empty(); }
    const ValueRef& at(size_t index) const { return mItems.at(index); }
    const std::vector<ValueRef>& items() const { return mItems; }
    auto begin() const { return mItems.begin(); }
    auto end() const { return mItems.end(); }

private:
    explicit Array(std::vector<ValueRef> items);
    std::vector<ValueRef> mItems;
};

// A dictionary with text keys, kept in key order.
class Dictionary final : public Object {
public:
    static constexpr ValueKind kKind = ValueKind::Dictionary;

    using Map = std::map<std::string, ValueRef>;
    static DictionaryRef Create(Map entries = {});

    size_t size() const { return mEntries.size(); }
    bool empty() const { return mEntries.empty(); }
    // The value under the key, or an empty holder.
    ValueRef find(std::string_view key) const;
    bool contains(std::string_view key) const { return bool(find(key)); }
    const Map& entries() const { return mEntries; }
    auto begin() const { return mEntries.begin(); }
    auto end() const { return mEntries.end(); }

private:
    explicit Dictionary(Map entries);
    Map mEntries;
};

// An absolute URL, held as its text.
class Url final : public Object {
public:
    static constexpr ValueKind kKind = ValueKind::Url;

    // An empty holder when the text is not an absolute URL: a scheme, ":", and
    // only URL characters after it (others must be percent-encoded).
    static UrlRef Create(std::string_view text);
    // A "file://" URL for an absolute local path, percent-encoding as needed;
    // a folder's URL ends in "/". An empty holder for a relative path.
    static UrlRef FromFilePath(std::string_view path, bool isFolder = false);

    const std::string& text() const { return mText; }
    std::string scheme() const;
    // The local path of a file URL, percent-decoded and without a folder's
    // trailing "/"; nothing for other URLs, other hosts or an encoded NUL.
    std::optional<std::string> filePath() const;

private:
    explicit Url(std::string text);
    std::string mText;
};

class Uuid final : public Object {
public:
    static constexpr ValueKind kKind = ValueKind::Uuid;

    // A random (version 4) UUID from the kernel's random source; throws
    // std::runtime_error when that source fails.
    static UuidRef CreateRandom();
    static UuidRef Create(const std::array<uint8_t, 16>& bytes);

    const std::array<uint8_t, 16>& bytes() const { return mBytes; }
    // "68753A44-4D6F-1226-9C60-0050E4C00067": upper-case hexadecimal groups.
    std::string text() const;

private:
    explicit Uuid(const std::array<uint8_t, 16>& bytes);
    std::array<uint8_t, 16> mBytes;
};

// A reference from one object of a keyed archive to another: an index into
// the archive's "$objects". Property lists store it as a UID (binary) or as
// a dictionary whose only key is "CF$UID" (XML); indexes are 32-bit.
class Uid final : public Object {
public:
    static constexpr ValueKind kKind = ValueKind::Uid;

    static UidRef Create(uint32_t index);

    uint32_t index() const { return mIndex; }

private:
    explicit Uid(uint32_t index);
    uint32_t mIndex;
};

// Deep equality: same kind and same contents (numbers compare by value across
// their types, 1 == 1.0).
bool Equal(const Object& a, const Object& b);
bool Equal(const ValueRef& a, const ValueRef& b);  // two empty holders are equal
size_t Hash(const Object& value);

// The object as kind K, or an empty holder when it is of another kind (or empty).
template <class K>
boost::intrusive_ptr<const K> As(const ValueRef& value)
{
    if (!value || value->kind() != K::kKind) return {};
    return boost::intrusive_ptr<const K>(static_cast<const K*>(value.get()));
}

// Assembles an array; Build() hands out the immutable result.
class ArrayBuilder {
public:
    ArrayBuilder() = default;
    explicit ArrayBuilder(const ArrayRef& start);

    ArrayBuilder& append(ValueRef value);
    ArrayBuilder& removeAt(size_t index);
    size_t size() const { return mItems.size(); }
    const ValueRef& at(size_t index) const { return mItems.at(index); }
    ArrayRef build() const;

private:
    std::vector<ValueRef> mItems;
};

// Assembles a dictionary; setting an empty holder removes the key.
class DictionaryBuilder {
public:
    DictionaryBuilder() = default;
    explicit DictionaryBuilder(const DictionaryRef& start);

    DictionaryBuilder& set(const std::string& key, ValueRef value);
    DictionaryBuilder& remove(const std::string& key);
    ValueRef find(std::string_view key) const;
    DictionaryRef build() const;

private:
    Dictionary::Map mEntries;
};

// Convenience makers for the common kinds.
inline ValueRef MakeString(std::string_view utf8) { return String::Create(utf8); }
inline ValueRef MakeInt(int64_t value) { return Number::CreateInt64(value); }
inline ValueRef MakeBool(bool value) { return Boolean::From(value); }

}  // namespace platform
