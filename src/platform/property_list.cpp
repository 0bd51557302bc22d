// Conversion between values and property-list bytes, through libplist.
#include "platform/property_list.h"

#include "platform/property_list_scan.h"
#include "platform/property_list_xml.h"

#include <plist/plist.h>

#include <array>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <memory>

namespace platform {

namespace {

struct PlistFree {
    void operator()(void* node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// libplist reads reals with strtod, which follows the thread's locale: under
// a locale with a decimal comma "1.5" would read as 1. Every call into the
// library runs in the C locale, switched for this thread only.
class CLocaleScope {
public:
    CLocaleScope()
    {
        static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        if (cLocale != static_cast<locale_t>(nullptr)) mPrevious = ::uselocale(cLocale);
    }
    ~CLocaleScope()
    {
        if (mPrevious != static_cast<locale_t>(nullptr)) ::uselocale(mPrevious);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t mPrevious = static_cast<locale_t>(nullptr);
};

// libplist's date calls take and give 32-bit seconds, which reach only from
// 1933 to 2069 (and overflow silently beyond), while its nodes hold the full
// double. Dates therefore pass through a one-object binary property list,
// whose date object is a marker 0x33 and a big-endian double.
constexpr unsigned char kDateMarker = 0x33;
constexpr unsigned char kSixteenByteIntegerMarker = 0x14;
constexpr size_t kBinaryHeaderSize = 8;

PlistPtr NewDateNode(double secondsSince2001)
{
    std::array<char, 50> bytes{};
    std::memcpy(bytes.data(), "bplist00", kBinaryHeaderSize);
    bytes[8] = static_cast<char>(kDateMarker);
    uint64_t bits;
    std::memcpy(&bits, &secondsSince2001, sizeof bits);
    for (int k = 0; k < 8; ++k) bytes[9 + k] = static_cast<char>(bits >> (56 - 8 * k));
    bytes[17] = 8;  // the offset table: object 0 at byte 8
    // Trailer: offset and reference sizes 1, one object, top object 0,
    // offset table at byte 17.
    bytes[18 + 6] = 1;
    bytes[18 + 7] = 1;
    bytes[18 + 15] = 1;
    bytes[18 + 31] = 17;
    plist_t node = nullptr;
    plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &node);
    if (node != nullptr && plist_get_node_type(node) != PLIST_DATE) {
        plist_free(node);
        node = nullptr;
    }
    return PlistPtr(node);
}

// The bytes libplist writes for one node on its own. The node is copied
// first: libplist writes a node that sits inside a container wrongly.
std::string BinaryOfNode(plist_t node)
{
    PlistPtr copy(plist_copy(node));
    char* out = nullptr;
    uint32_t length = 0;
    plist_to_bin(copy.get(), &out, &length);
    std::string bytes = out ? std::string(out, length) : std::string();
    if (out) plist_to_bin_free(out);
    return bytes;
}

std::optional<double> DateSeconds(plist_t node)
{
    std::string bytes = BinaryOfNode(node);
    if (bytes.size() < kBinaryHeaderSize + 9 || static_cast<unsigned char>(bytes[8]) != kDateMarker) {
        return std::nullopt;
    }
    uint64_t bits = 0;
    for (int k = 0; k < 8; ++k) bits = (bits << 8) | static_cast<unsigned char>(bytes[9 + k]);
    double seconds;
    std::memcpy(&seconds, &bits, sizeof seconds);
    return seconds;
}

// libplist keeps integers as 64 bits and marks those above the signed range,
// which it writes as 16-byte integers; only that mark tells 2^64 - 1 from -1.
bool IsAboveSignedRange(plist_t node)
{
    std::string bytes = BinaryOfNode(node);
    return bytes.size() > kBinaryHeaderSize &&
           static_cast<unsigned char>(bytes[8]) == kSixteenByteIntegerMarker;
}

// libplist's integer node of an unsigned value above the signed range
// writes as -1 and so on; the node its own reader makes for the text is
// marked as a 16-byte integer and writes as the value.
PlistPtr NewUnsignedNode(uint64_t value)
{
    const std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><integer>" + std::to_string(value) +
                            "</integer></plist>";
    plist_t node = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &node);
    return PlistPtr(node);
}

bool HoldsNul(std::string_view text)
{
    return text.find('\0') != std::string_view::npos;
}

// Values to libplist nodes

PlistPtr ToPlist(const Object& value, size_t depth)
{
    switch (value.kind()) {
    case ValueKind::String: {
        // libplist takes C strings: a NUL would cut the text short.
        const std::string& text = static_cast<const String&>(value).utf8();
        if (HoldsNul(text)) return nullptr;
        return PlistPtr(plist_new_string(text.c_str()));
    }
    case ValueKind::Number: {
        const auto& number = static_cast<const Number&>(value);
        if (number.isReal()) return PlistPtr(plist_new_real(number.toDouble()));
        if (number.isAboveSigned64()) return NewUnsignedNode(number.toUInt64());
        return PlistPtr(plist_new_uint(static_cast<uint64_t>(number.toInt64())));
    }
    case ValueKind::Boolean:
        return PlistPtr(plist_new_bool(static_cast<const Boolean&>(value).value() ? 1 : 0));
    case ValueKind::Data: {
        std::string_view bytes = static_cast<const Data&>(value).view();
        return PlistPtr(plist_new_data(bytes.empty() ? "" : bytes.data(), bytes.size()));
    }
    case ValueKind::Date:
        return NewDateNode(static_cast<const Date&>(value).secondsSince2001());
    case ValueKind::Array: {
        if (depth >= kMaxPropertyListNesting) return nullptr;
        PlistPtr array(plist_new_array());
        for (const auto& item : static_cast<const Array&>(value)) {
            if (!item) return nullptr;
            PlistPtr node = ToPlist(*item, depth + 1);
            if (!node) return nullptr;
            plist_array_append_item(array.get(), node.release());
        }
        return array;
    }
    case ValueKind::Dictionary: {
        if (depth >= kMaxPropertyListNesting) return nullptr;
        PlistPtr dictionary(plist_new_dict());
        for (const auto& [key, item] : static_cast<const Dictionary&>(value)) {
            if (!item || HoldsNul(key) || !String::Create(key)) return nullptr;
            PlistPtr node = ToPlist(*item, depth + 1);
            if (!node) return nullptr;
            plist_dict_set_item(dictionary.get(), key.c_str(), node.release());
        }
        return dictionary;
    }
    case ValueKind::Uid:
        return PlistPtr(plist_new_uid(static_cast<const Uid&>(value).index()));
    case ValueKind::Url:
    case ValueKind::Uuid:
        return nullptr;
    }
    return nullptr;
}

bool CanWrite(const Object& value, size_t depth)
{
    switch (value.kind()) {
    case ValueKind::String:
        return !HoldsNul(static_cast<const String&>(value).utf8());
    case ValueKind::Number:
    case ValueKind::Boolean:
    case ValueKind::Data:
    case ValueKind::Date:
    case ValueKind::Uid:
        return true;
    case ValueKind::Array:
        if (depth >= kMaxPropertyListNesting) return false;
        for (const auto& item : static_cast<const Array&>(value)) {
            if (!item || !CanWrite(*item, depth + 1)) return false;
        }
        return true;
    case ValueKind::Dictionary:
        if (depth >= kMaxPropertyListNesting) return false;
        for (const auto& [key, item] : static_cast<const Dictionary&>(value)) {
            if (!item || HoldsNul(key) || !String::Create(key) || !CanWrite(*item, depth + 1)) return false;
        }
        return true;
    case ValueKind::Url:
    case ValueKind::Uuid:
        return false;
    }
    return false;
}

// libplist nodes to values

// The dictionary by which the XML form writes a UID: "CF$UID" as its only
// key, holding the index.
constexpr std::string_view kXmlUidKey = "CF$UID";

UidRef XmlUid(const Dictionary::Map& entries)
{
    if (entries.size() != 1 || entries.begin()->first != kXmlUidKey) return {};
    auto index = As<Number>(entries.begin()->second);
    if (!index || index->isReal() || index->isAboveSigned64() || index->toInt64() < 0 ||
        index->toInt64() > std::numeric_limits<uint32_t>::max()) {
        return {};  // not an index: an ordinary dictionary
    }
    return Uid::Create(static_cast<uint32_t>(index->toInt64()));
}

struct Reader {
    bool xml = false;
    std::string error;

    ValueRef fail(std::string reason)
    {
        if (error.empty()) error = std::move(reason);
        return nullptr;
    }

    ValueRef read(plist_t node, size_t depth)
    {
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return Boolean::From(value != 0);
        }
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            auto integer = static_cast<int64_t>(value);
            if (integer < 0 && IsAboveSignedRange(node)) return Number::CreateUInt64(value);
            return Number::CreateInt64(integer);
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return Number::CreateDouble(value);
        }
        case PLIST_STRING: {
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            if (text == nullptr) return fail("unreadable string");
            StringRef string = String::Create(std::string_view(text, length));
            if (!string) return fail("string is not valid UTF-8");
            return string;
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            if (bytes == nullptr && length != 0) return fail("unreadable data");
            return Data::Create(std::string_view(bytes ? bytes : "", length));
        }
        case PLIST_DATE: {
            auto seconds = DateSeconds(node);
            if (!seconds) return fail("unreadable date");
            return Date::Create(*seconds);
        }
        case PLIST_ARRAY:
            return readArray(node, depth);
        case PLIST_DICT:
            return readDictionary(node, depth);
        case PLIST_UID: {
            uint64_t index = 0;
            plist_get_uid_val(node, &index);
            if (index > std::numeric_limits<uint32_t>::max()) return fail("UID out of range");
            return Uid::Create(static_cast<uint32_t>(index));
        }
        default:
            return fail("unexpected node");
        }
    }

    ValueRef readArray(plist_t node, size_t depth)
    {
        if (depth >= kMaxPropertyListNesting) return fail("nested too deeply");
        const uint32_t size = plist_array_get_size(node);
        std::vector<ValueRef> items;
        items.reserve(size);
        // Walked with the iterator: an array parsed from a file has no index,
        // so asking for each item by position would walk the array again
        // every time.
        plist_array_iter iterator = nullptr;
        plist_array_new_iter(node, &iterator);
        if (iterator == nullptr) return fail("unreadable array");
        std::unique_ptr<void, decltype(&std::free)> iteratorOwner(iterator, &std::free);
        for (uint32_t i = 0; i < size; ++i) {
            plist_t child = nullptr;
            plist_array_next_item(node, iterator, &child);
            if (child == nullptr) return fail("missing array item");
            ValueRef item = read(child, depth + 1);
            if (!item) return nullptr;
            items.push_back(std::move(item));
        }
        return Array::Create(std::move(items));
    }

    ValueRef readDictionary(plist_t node, size_t depth)
    {
        if (depth >= kMaxPropertyListNesting) return fail("nested too deeply");
        Dictionary::Map entries;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        if (iterator == nullptr) return fail("unreadable dictionary");
        std::unique_ptr<void, decltype(&std::free)> iteratorOwner(iterator, &std::free);
        for (;;) {
            char* key = nullptr;
            plist_t child = nullptr;
            plist_dict_next_item(node, iterator, &key, &child);
            std::unique_ptr<char, decltype(&std::free)> keyOwner(key, &std::free);
            if (child == nullptr) break;
            if (key == nullptr) return fail("dictionary key missing");
            if (!String::Create(key)) return fail("dictionary key is not valid UTF-8");
            ValueRef item = read(child, depth + 1);
            if (!item) return nullptr;
            entries[key] = std::move(item);
        }
        if (xml) {
            if (UidRef uid = XmlUid(entries)) return uid;
        }
        return Dictionary::Create(std::move(entries));
    }
};

PropertyListResult Failure(std::string reason)
{
    PropertyListResult result;
    result.error = std::move(reason);
    result.code = std::make_error_code(std::errc::illegal_byte_sequence);
    return result;
}

}  // namespace

PropertyListResult ReadPropertyList(std::string_view bytes)
{
    namespace scan = property_list_scan;
    if (bytes.empty()) return Failure("empty property list");
    if (bytes.size() > std::numeric_limits<uint32_t>::max()) return Failure("property list too large");
    // A copy ends in NUL, so the XML parser can never read past the bytes.
    const std::string text(bytes);
    auto size = static_cast<uint32_t>(text.size());

    const bool binary = plist_is_binary(text.data(), size) != 0;
    std::string problem = binary ? scan::CheckBinaryStructure(text, kMaxPropertyListNesting,
                                                              scan::MaxExpandedNodes(text.size()))
                                 : scan::CheckXmlStructure(text, kMaxPropertyListNesting);
    if (!problem.empty()) return Failure(problem);

    CLocaleScope locale;
    plist_t root = nullptr;
    plist_from_memory(text.data(), size, &root);
    if (root == nullptr) return Failure(binary ? "malformed binary property list" : "malformed XML property list");
    PlistPtr owner(root);

    Reader reader;
    reader.xml = !binary;
    PropertyListResult result;
    result.value = reader.read(root, 0);
    if (!result.value) return Failure(reader.error);
    return result;
}

PropertyListResult ReadPropertyList(const std::vector<uint8_t>& bytes)
{
    return ReadPropertyList(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool IsPropertyListValue(const Object& value)
{
    return CanWrite(value, 0);
}

bool IsXmlPropertyListValue(const Object& value)
{
    return CanWrite(value, 0) && XmlCanHold(value);
}

std::optional<std::vector<uint8_t>> WritePropertyList(const Object& value, PropertyListFormat format)
{
    if (format == PropertyListFormat::Xml) {
        if (!IsXmlPropertyListValue(value)) return std::nullopt;
        const std::string xml = XmlPropertyList(value);
        return std::vector<uint8_t>(xml.begin(), xml.end());
    }
    CLocaleScope locale;
    PlistPtr root = ToPlist(value, 0);
    if (!root) return std::nullopt;
    char* out = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.get(), &out, &length);
    if (out == nullptr) return std::nullopt;
    std::vector<uint8_t> bytes(out, out + length);
    plist_to_bin_free(out);
    return bytes;
}

}  // namespace platform
