// The decoders by class name, starting with the archive's own collections
// and strings, which every archive uses whatever else it holds.
#include "platform/keyed_archive.h"

namespace platform {

namespace {

ArchivedObjectPtr DecodeArray(KeyedDecoder& coder)
{
    return std::make_shared<ArchivedArray>(coder.decodeObjectsForKey("NS.objects"));
}

ArchivedObjectPtr DecodeDictionary(KeyedDecoder& coder)
{
    std::vector<ArchivedObjectPtr> keys = coder.decodeObjectsForKey("NS.keys");
    std::vector<ArchivedObjectPtr> values = coder.decodeObjectsForKey("NS.objects");
    if (keys.size() != values.size()) coder.fail("NS.keys", "and \"NS.objects\" differ in length");
    std::vector<ArchivedDictionary::Entry> entries;
    entries.reserve(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) entries.emplace_back(std::move(keys[i]), std::move(values[i]));
    return std::make_shared<ArchivedDictionary>(std::move(entries));
}

// The text is kept in place, or (from some archivers) as a reference to it.
ArchivedObjectPtr DecodeString(KeyedDecoder& coder)
{
    constexpr std::string_view kTextKey = "NS.string";
    const ValueRef stored = coder.storedValueForKey(kTextKey);
    if (As<String>(stored)) return std::make_shared<ArchivedValue>(stored);
    if (As<Uid>(stored)) {
        ArchivedObjectPtr text = coder.decodeObjectForKey(kTextKey);
        if (ArchivedText(text)) return text;
    }
    coder.fail(kTextKey, "is not a text");
}

}  // namespace

KeyedArchiveClasses::KeyedArchiveClasses()
{
    for (const char* name : {"NSArray", "NSMutableArray"}) add(name, DecodeArray);
    for (const char* name : {"NSDictionary", "NSMutableDictionary"}) add(name, DecodeDictionary);
    for (const char* name : {"NSString", "NSMutableString"}) add(name, DecodeString);
}

void KeyedArchiveClasses::add(const std::string& className, KeyedClassDecoder decoder)
{
    mDecoders[className] = std::move(decoder);
}

const KeyedClassDecoder* KeyedArchiveClasses::find(const std::string& className) const
{
    auto found = mDecoders.find(className);
    return found == mDecoders.end() ? nullptr : &found->second;
}

}  // namespace platform
