/*
 * Answers questions about type identifiers and their tags from two sources held in one lazily
 * built Declarations object: a table read once from the resources, and declarations derived from
 * the MIME database and cached as they are asked for. Both kinds pass through ReadDeclaration, so
 * lookups and conformance walks treat them alike. A tag query tries the table first, then the MIME
 * database, and ends with an identifier that carries the tag in hex. The functions that use
 * declarations test gAvailable before touching the shared object, so while it is false the table
 * is not loaded. The object is changed by lookups and has no lock.
 */
#include "platform/uniform_types.h"

#include "platform/bundle.h"
#include "platform/desktop_apps.h"
#include "platform/mime_database.h"
#include "platform/property_list.h"

#include <map>
#include <memory>
#include <set>
#include <string_view>

namespace platform {

namespace {

bool gAvailable = true;

// Declarations made for MIME types the table lacks: "text/x-csrc" becomes
// "org.freedesktop.mime.text.x-csrc". A MIME type's first '/' becomes the
// first '.', and the characters an identifier may not hold are escaped after
// "--", so the MIME type can be read back from the identifier.
constexpr std::string_view kDerivedPrefix = "org.freedesktop.mime.";
constexpr std::string_view kDynamicPrefix = "dyn.";

constexpr std::pair<std::string_view, const char*> kMediaTypes[] = {
    {"image/", "public.image"},
    {"video/", "public.video"},
    {"audio/", "public.audio"},
};

// The parsed form of one declaration. The dictionary is kept beside the fields taken from it
// because CopyTypeDeclaration hands it out whole.
struct Declaration {
    std::string identifier;
    DictionaryRef dictionary;
    TypeDeclarer declarer = TypeDeclarer::None;
    std::vector<std::string> conformsTo;
    std::map<std::string, std::vector<std::string>> tags;  // by tag class
};

// An array of strings, or one string; anything else holds none.
std::vector<std::string> StringsOf(const ValueRef& value)
{
    std::vector<std::string> strings;
    if (auto one = As<String>(value)) {
        strings.push_back(one->utf8());
    } else if (auto array = As<Array>(value)) {
        for (const ValueRef& item : *array) {
            // Items that are not strings are skipped, and the order is kept because the first tag
            // of a class is the preferred one.
            if (auto text = As<String>(item)) strings.push_back(text->utf8());
        }
    }
    return strings;
}

// Serves both table entries and derived declarations. The dictionary must not be null. A missing
// or non-string identifier leaves the field empty, which Add takes as a reason to drop the entry.
Declaration ReadDeclaration(const DictionaryRef& dictionary, TypeDeclarer declarer)
{
    Declaration declaration;
    declaration.dictionary = dictionary;
    declaration.declarer = declarer;
    if (auto identifier = As<String>(dictionary->find("UTTypeIdentifier"))) {
        declaration.identifier = identifier->utf8();
    }
    declaration.conformsTo = StringsOf(dictionary->find("UTTypeConformsTo"));
    if (auto tags = As<Dictionary>(dictionary->find("UTTypeTagSpecification"))) {
        for (const auto& [tagClass, value] : tags->entries()) {
            declaration.tags[tagClass] = StringsOf(value);
        }
    }
    return declaration;
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Extensions match whatever their letter case, as the desktop's globs do.
bool SameTag(const std::string& tagClass, const std::string& a, const std::string& b)
{
    // Other classes compare byte for byte, so the OSType tags "TEXT" and "text" are different.
    if (tagClass != kTagClassFilenameExtension) return a == b;
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

bool IsIdentifierCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

constexpr char kHexDigits[] = "0123456789abcdef";

std::string Hex(std::string_view bytes)
{
    std::string text;
    // Taken as unsigned so that bytes from 0x80 up give a valid index: 0xC3 yields 12 and 3, hence
    // "c3".
    for (unsigned char byte : bytes) {
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 0xF];
    }
    return text;
}

// The inverse of Hex, accepting just the lowercase digits Hex writes. An odd length or any other
// character gives nothing, while empty text gives an empty string, not a failure.
std::optional<std::string> FromHex(std::string_view text)
{
    if (text.size() % 2 != 0) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes += char(high * 16 + low);
    }
    return bytes;
}

// For example, "image/svg+xml" gives "org.freedesktop.mime.image.svg--2bxml", since '+' is 0x2B. A
// second '/' is escaped like any other character outside the identifier set.
std::string DerivedIdentifier(const std::string& mimeType)
{
    const size_t slash = mimeType.find('/');
    // A '-' before another '-' or before an escaped character is escaped
    // itself, so that "--" only ever opens an escape.
    auto escaped = [&](size_t i) {
        if (i == slash) return false;
        const char c = mimeType[i];
        if (c != '-') return !IsIdentifierCharacter(c);
        // In "b-+c" the '-' becomes "--2d" and the '+' "--2b". Left plain, the '-' would give
        // "b---2bc", where a reader would take the first two dashes as the escape and fail on
        // "-2".
        return i + 1 < mimeType.size() && i + 1 != slash &&
               (mimeType[i + 1] == '-' || !IsIdentifierCharacter(mimeType[i + 1]));
    };
    std::string identifier(kDerivedPrefix);
    for (size_t i = 0; i < mimeType.size(); ++i) {
        if (i == slash) {
            identifier += '.';
        } else if (escaped(i)) {
            identifier += "--";
            identifier += Hex(std::string_view(&mimeType[i], 1));
        } else {
            identifier += mimeType[i];
        }
    }
    return identifier;
}

// Undoes DerivedIdentifier, but also accepts some spellings it would not produce, such as an
// escaped letter; Find rejects those by deriving the identifier again and comparing.
std::optional<std::string> MimeTypeOfDerived(const std::string& identifier)
{
    if (identifier.rfind(kDerivedPrefix, 0) != 0) return std::nullopt;
    const std::string_view rest = std::string_view(identifier).substr(kDerivedPrefix.size());
    std::string mimeType;
    bool slashDone = false;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest.compare(i, 2, "--") == 0) {
            const auto byte = FromHex(rest.substr(i + 2, 2));
            if (!byte) return std::nullopt;
            mimeType += *byte;
            // An escape is four characters long, two dashes and two digits; the loop's own
            // increment supplies the fourth step.
            i += 3;
        } else if (rest[i] == '.' && !slashDone) {
            mimeType += '/';
            slashDone = true;
        } else {
            mimeType += rest[i];
        }
    }
    if (!slashDone) return std::nullopt;
    return mimeType;
}

// One letter per tag class a "dyn." identifier can encode.
constexpr std::pair<const char*, char> kDynamicClasses[] = {
    {kTagClassFilenameExtension, 'e'},
    {kTagClassOSType, 'o'},
    {kTagClassMIMEType, 'm'},
};

// The extension "c" gives "dyn.e63". A class without a row in kDynamicClasses gets 'u', which
// CopyPreferredTagWithClass does not decode.
std::string DynamicIdentifier(const std::string& tagClass, const std::string& tag)
{
    char code = 'u';
    for (const auto& [name, letter] : kDynamicClasses) {
        if (tagClass == name) code = letter;
    }
    return std::string(kDynamicPrefix) + code + Hex(tag);
}

class Declarations {
public:
    static Declarations& Shared()
    {
        static Declarations declarations;
        return declarations;
    }

    // The returned pointer stays owned by this object. A derived identifier is declared only if
    // its MIME type is registered and no table entry claims that type, so one MIME type does not
    // end up with two identifiers.
    const Declaration* Find(const std::string& identifier)
    {
        if (const auto found = mById.find(identifier); found != mById.end()) return &mTable[found->second];
        if (const auto found = mDerived.find(identifier); found != mDerived.end()) return found->second.get();
        const auto mimeType = MimeTypeOfDerived(identifier);
        if (!mimeType || TableForMimeType(*mimeType) != nullptr || !mime::IsRegistered(*mimeType)) return nullptr;
        // Only the canonical spelling names the declaration.
        if (DerivedIdentifier(*mimeType) != identifier) return nullptr;
        return MakeDerived(*mimeType);
    }

    // The first table entry, in table order, with the tag that conforms.
    const Declaration* FindByTag(const std::string& tagClass, const std::string& tag, const std::string& base)
    {
        for (const Declaration& declaration : mTable) {
            const auto tags = declaration.tags.find(tagClass);
            if (tags == declaration.tags.end()) continue;
            for (const std::string& declared : tags->second) {
                // With a base, ConformsTo may add to mDerived during this loop, but it leaves
                // mTable alone, so the iteration stays valid. With an empty base it is not called,
                // which keeps the lookup from Find through TableForMimeType from recursing.
                if (SameTag(tagClass, declared, tag) && (base.empty() || ConformsTo(declaration.identifier, base)))
                    return &declaration;
            }
        }
        return nullptr;
    }

    // The table's entry for the MIME type, else the derived declaration of a
    // registered type; nothing for a type the database does not know.
    const Declaration* ForMimeType(const std::string& mimeType)
    {
        if (const Declaration* declared = TableForMimeType(mimeType)) return declared;
        if (!mime::IsRegistered(mimeType)) return nullptr;
        return Find(DerivedIdentifier(mimeType));
    }

    // Starts a depth-first walk up the parents with a fresh visited set.
    bool ConformsTo(const std::string& identifier, const std::string& base)
    {
        std::set<std::string> visited;
        return ConformsTo(identifier, base, visited);
    }

private:
    // Without a readable table the object stays empty for the rest of the run, and MIME types
    // still get derived declarations.
    Declarations()
    {
        const auto path = Bundle::Main().resourcePath("UniformTypes", "plist");
        if (!path) return;
        const PropertyListResult read = ReadPropertyListFile(*path);
        const auto root = As<Dictionary>(read.value);
        if (!root) return;
        // The system part goes first: Add keeps the first entry for an identifier, and FindByTag
        // prefers earlier entries, so the program's part can neither replace a system declaration
        // nor come before it.
        Add(root->find("SystemTypeDeclarations"), TypeDeclarer::System);
        Add(root->find("ProgramTypeDeclarations"), TypeDeclarer::Program);
    }

    void Add(const ValueRef& list, TypeDeclarer declarer)
    {
        const auto array = As<Array>(list);
        if (!array) return;
        for (const ValueRef& item : *array) {
            const auto dictionary = As<Dictionary>(item);
            if (!dictionary) continue;
            Declaration declaration = ReadDeclaration(dictionary, declarer);
            if (declaration.identifier.empty() || mById.count(declaration.identifier) != 0) continue;
            // The size before the push is the new entry's index. Indexes are stored because
            // growing the vector moves its elements.
            mById[declaration.identifier] = mTable.size();
            mTable.push_back(std::move(declaration));
        }
    }

    const Declaration* TableForMimeType(const std::string& mimeType) { return FindByTag(kTagClassMIMEType, mimeType, {}); }

    // Builds a dictionary with the same keys as a table entry and parses it with ReadDeclaration,
    // so callers can't tell the two kinds apart by shape.
    const Declaration* MakeDerived(const std::string& mimeType)
    {
        const std::string identifier = DerivedIdentifier(mimeType);
        ArrayBuilder conformsTo;
        for (const std::string& parent : mime::Parents(mimeType)) {
            if (parent == mimeType) continue;
            if (const Declaration* declared = TableForMimeType(parent)) {
                // A parent is recorded by identifier only. Its own derived declaration is made
                // when a later Find reaches it, and a parent neither in the table nor registered
                // is left out.
                conformsTo.append(MakeString(declared->identifier));
            } else if (mime::IsRegistered(parent)) {
                conformsTo.append(MakeString(DerivedIdentifier(parent)));
            }
        }
        // The media kinds are the MIME type's own first word.
        for (const auto& [topLevel, mediaType] : kMediaTypes) {
            // "image/png" gains "public.image" here, after any parents from the database.
            if (mimeType.rfind(topLevel, 0) == 0) conformsTo.append(MakeString(mediaType));
        }
        DictionaryBuilder tags;
        tags.set(kTagClassMIMEType, Array::Create({MakeString(mimeType)}));
        ArrayBuilder extensions;
        for (const std::string& extension : mime::Extensions(mimeType)) extensions.append(MakeString(extension));
        const ArrayRef extensionList = extensions.build();
        if (!extensionList->empty()) tags.set(kTagClassFilenameExtension, extensionList);
        DictionaryBuilder dictionary;
        dictionary.set("UTTypeIdentifier", MakeString(identifier));
        dictionary.set("UTTypeConformsTo", conformsTo.build());
        dictionary.set("UTTypeTagSpecification", tags.build());
        auto declaration = std::make_unique<Declaration>(ReadDeclaration(dictionary.build(), TypeDeclarer::System));
        // The map owns the declaration and nothing erases it, so the pointer remains valid as more
        // are added.
        return mDerived.emplace(identifier, std::move(declaration)).first->second.get();
    }

    bool ConformsTo(const std::string& identifier, const std::string& base, std::set<std::string>& visited)
    {
        // Tested before the lookup, so an identifier conforms to itself, and to a parent it names,
        // even when that name has no declaration.
        if (identifier == base) return true;
        // Stops cycles and repeated work. Returning false is right for a second visit, because the
        // first one explores, or is still exploring, the same parents.
        if (!visited.insert(identifier).second) return false;
        const Declaration* declaration = Find(identifier);
        if (declaration == nullptr) return false;
        // Copied: finding a parent may add derived declarations.
        const std::vector<std::string> parents = declaration->conformsTo;
        for (const std::string& parent : parents) {
            if (ConformsTo(parent, base, visited)) return true;
        }
        return false;
    }

    // Filled only during construction, system entries first; pointers into it rely on it not
    // growing afterwards.
    std::vector<Declaration> mTable;
    std::map<std::string, size_t> mById;
    std::map<std::string, std::unique_ptr<Declaration>> mDerived;
};

}  // namespace

bool UniformTypesAvailable()
{
    return gAvailable;
}

void SetUniformTypesAvailableForTesting(bool available)
{
    gAvailable = available;
}

DictionaryRef CopyTypeDeclaration(const std::string& identifier)
{
    if (!gAvailable) return {};
    const Declaration* declaration = Declarations::Shared().Find(identifier);
    return declaration != nullptr ? declaration->dictionary : DictionaryRef();
}

TypeDeclarer TypeDeclaringBundle(const std::string& identifier)
{
    if (!gAvailable) return TypeDeclarer::None;
    const Declaration* declaration = Declarations::Shared().Find(identifier);
    return declaration != nullptr ? declaration->declarer : TypeDeclarer::None;
}

// "dyn." identifiers are decoded without a declaration: "dyn.e63" gives "c" for the extension
// class and nothing for the others. Damaged hex also gives nothing.
std::optional<std::string> CopyPreferredTagWithClass(const std::string& identifier, const std::string& tagClass)
{
    if (!gAvailable) return std::nullopt;
    if (identifier.rfind(kDynamicPrefix, 0) == 0) {
        const std::string_view encoded = std::string_view(identifier).substr(kDynamicPrefix.size());
        for (const auto& [name, letter] : kDynamicClasses) {
            if (tagClass == name && !encoded.empty() && encoded[0] == letter) return FromHex(encoded.substr(1));
        }
        return std::nullopt;
    }
    const Declaration* declaration = Declarations::Shared().Find(identifier);
    if (declaration == nullptr) return std::nullopt;
    const auto tags = declaration->tags.find(tagClass);
    if (tags == declaration->tags.end() || tags->second.empty()) return std::nullopt;
    return tags->second.front();
}

// An extension missing from the table can still reach a table entry, through the MIME type the
// database gives for it. OSType and unknown classes have no such second route.
std::string CreatePreferredIdentifierForTag(const std::string& tagClass, const std::string& tag,
                                            const std::string& conformingTo)
{
    if (!gAvailable) return {};
    Declarations& declarations = Declarations::Shared();
    if (const Declaration* declared = declarations.FindByTag(tagClass, tag, conformingTo)) return declared->identifier;
    std::string mimeType;
    if (tagClass == kTagClassFilenameExtension) {
        mimeType = MimeTypeForExtension(tag);
    } else if (tagClass == kTagClassMIMEType) {
        mimeType = tag;
    }
    if (!mimeType.empty()) {
        const Declaration* declared = declarations.ForMimeType(mimeType);
        if (declared != nullptr && (conformingTo.empty() || declarations.ConformsTo(declared->identifier, conformingTo)))
            return declared->identifier;
    }
    // Reached also when a known type fails the conformingTo test, so the result need not conform
    // to it.
    return DynamicIdentifier(tagClass, tag);
}

// 0x54455854 gives "TEXT". The result is four bytes long even when some of them are zero.
std::string StringForOSType(uint32_t code)
{
    std::string tag(4, '\0');
    for (int i = 0; i < 4; ++i) tag[size_t(i)] = char((code >> (24 - 8 * i)) & 0xFF);
    return tag;
}

uint32_t OSTypeFromString(const std::string& tag)
{
    if (tag.size() != 4) return 0;
    uint32_t code = 0;
    // Unsigned bytes keep values from 0x80 up from sign-extending over the bytes already shifted
    // in. Four zero bytes also give 0, the same result as a tag of the wrong length.
    for (unsigned char byte : tag) code = (code << 8) | byte;
    return code;
}

// Asks the MIME database alone; the type table plays no part.
std::optional<MimeTypeLook> LookForExtension(const std::string& extension)
{
    const std::string mimeType = MimeTypeForExtension(extension);
    if (mimeType.empty()) return std::nullopt;
    return mime::Look(mimeType);
}

MimeTypeLook LookForFolder()
{
    return mime::Look("inode/directory");
}

}  // namespace platform
