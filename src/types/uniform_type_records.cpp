// Records read from the system's type declarations (level 5).
#include "types/type_registry.h"

#include "core/log_object.h"
#include "core/mcf_object.h"
#include "platform/uniform_types.h"
#include "types/standard_types.h"

#include <algorithm>

namespace {

using Utilities::MCFObject;

constexpr FileType kSIT5 = 0x53495435;  // 'SIT5'
constexpr FileType kSITX = 0x53495458;  // 'SITX'

// An array whose every element must be a string, or one string; any other
// kind of value gives nothing.
std::optional<std::vector<std::string>> StringsOf(const platform::ValueRef& value)
{
    if (!value) return std::nullopt;
    if (value->kind() == platform::ValueKind::String) {
        return std::vector<std::string>{MCFObject<platform::String>(value.get(), false)->utf8()};
    }
    if (value->kind() != platform::ValueKind::Array) return std::nullopt;
    // An empty array gives an empty list, which differs from nothing: the key was there but named
    // no strings.
    std::vector<std::string> strings;
    for (const platform::ValueRef& item : *MCFObject<platform::Array>(value.get(), false)) {
        strings.push_back(MCFObject<platform::String>(item.get(), false)->utf8());
    }
    return strings;
}

// The first a before the first b: the two change places.
template <class T>
void PutFirst(std::vector<T>& list, const T& first, const T& second)
{
    // Here a is the place of second and b that of first. They are swapped only when second comes
    // earlier: with first "sitx" and second "sit", the list sit, sea, sitx becomes sitx, sea, sit.
    // If either is missing or the order is already right, the list stays as it is.
    const auto a = std::find(list.begin(), list.end(), second);
    const auto b = std::find(list.begin(), list.end(), first);
    if (a != list.end() && b != list.end() && a < b) std::iter_swap(a, b);
}

// Only a type declared by the system counts as declared. A type without a declaring bundle is
// logged and handled like one the program declares itself.
bool UndeclaredForDeclarer(const std::string& identifier)
{
    switch (platform::TypeDeclaringBundle(identifier)) {
    case platform::TypeDeclarer::System:
        return false;
    case platform::TypeDeclarer::Program:
        return true;
    case platform::TypeDeclarer::None:
        break;
    }
    Utilities::Log::shared().log(Utilities::LogFlag::Warning, "Declaring bundle missing for UTType " + identifier,
                                 true);
    return true;
}

bool ConformsToTag(const std::string& tagClass, const std::string& tag, const char* base)
{
    // When no declared type under base has the tag, the system makes up an identifier starting
    // with "dyn."; any other answer names a real type. Searching backwards from position 0 tests
    // just the prefix.
    return platform::CreatePreferredIdentifierForTag(tagClass, tag, base).rfind("dyn.", 0) != 0;
}

}  // namespace

// Gives nothing when the type system is unavailable or does not know the identifier. Otherwise it
// collects tags and super types, adjusts them for a few types and builds a record with empty
// settings, which are merged in later on request.
std::optional<AbstractType> AbstractType::Registry::LoadTypeFromUniformTypes(const std::string& identifier)
{
    if (!platform::UniformTypesAvailable()) return std::nullopt;
    std::optional<std::vector<std::string>> extensions;
    std::optional<std::vector<FileType>> fileTypes;
    std::vector<LazyType> superTypes;
    bool undeclared = false;
    // A dynamic identifier has no declaration to read; its tags are recovered from the identifier
    // itself. It thus gets at most one extension and one file type, and undeclared stays false.
    if (identifier.rfind("dyn.", 0) == 0) {
        if (auto tag = platform::CopyPreferredTagWithClass(identifier, platform::kTagClassFilenameExtension)) {
            extensions = std::vector<std::string>{*tag};
        }
        if (auto tag = platform::CopyPreferredTagWithClass(identifier, platform::kTagClassOSType)) {
            fileTypes = std::vector<FileType>{platform::OSTypeFromString(*tag)};
        }
    } else {
        const platform::DictionaryRef declaration = platform::CopyTypeDeclaration(identifier);
        if (!declaration) return std::nullopt;
        undeclared = UndeclaredForDeclarer(identifier);
        if (auto conformsTo = StringsOf(declaration->find("UTTypeConformsTo"))) {
            for (const std::string& superType : *conformsTo) superTypes.emplace_back(superType);
        }
        if (const platform::ValueRef value = declaration->find("UTTypeTagSpecification")) {
            const MCFObject<platform::Dictionary> tags(value.get(), false);
            extensions = StringsOf(tags->find(platform::kTagClassFilenameExtension));
            if (auto codes = StringsOf(tags->find(platform::kTagClassOSType))) {
                // Creates the list even when there are no codes, so that an empty declaration
                // stays distinct from a missing one.
                fileTypes.emplace();
                for (const std::string& code : *codes) fileTypes->push_back(platform::OSTypeFromString(code));
            }
        }
        if (identifier == StandardTypes::StuffItArchive().GetIdentifier()) {
            // The element type is spelled out because the literals would be deduced as character
            // arrays, in conflict with the vector's strings. Extensions and file types are
            // reordered alike, to keep the newer form ahead in both.
            if (extensions) PutFirst<std::string>(*extensions, "sitx", "sit");
            if (fileTypes) PutFirst<FileType>(*fileTypes, kSITX, kSIT5);
        }
        if (identifier == StandardTypes::BinHex().GetIdentifier()) {
            // Text goes in front of the declared super types, so a walk in list order meets it
            // first.
            superTypes.insert(superTypes.begin(), StandardTypes::Text());
        }
    }
    // Has to follow the reading of the declaration, since it adds only the super types not yet in
    // the list.
    AddMediaSuperTypes(identifier, extensions, fileTypes, superTypes);
    AddResourcePreservingSuperType(identifier, superTypes);
    return AbstractType(std::make_shared<Impl>(kLevelUniformTypes, undeclared, identifier, std::move(superTypes),
                                               std::move(extensions), std::move(fileTypes), TypeSettings{}));
}

void AbstractType::Registry::AddMediaSuperTypes(const std::string& identifier,
                                                const std::optional<std::vector<std::string>>& extensions,
                                                const std::optional<std::vector<FileType>>& fileTypes,
                                                std::vector<LazyType>& superTypes)
{
    const LazyType& image = StandardTypes::Image();
    const LazyType& video = StandardTypes::Video();
    // The tags of these two types could lead back to the types themselves and make them their own
    // super types.
    if (identifier == image.GetIdentifier() || identifier == video.GetIdentifier()) return;
    if (!platform::UniformTypesAvailable()) return;
    // Looks at the direct super types only; one inherited through another type does not count.
    auto holds = [&](const LazyType& type) {
        return std::any_of(superTypes.begin(), superTypes.end(),
                           [&](const LazyType& superType) { return superType.GetIdentifier() == type.GetIdentifier(); });
    };
    bool hasImage = holds(image);
    bool hasVideo = holds(video);
    // Adds each of the two at most once, and skips the lookup for one already held. For the
    // extension "png" with only public.data listed, the system answers public.png under
    // public.image, so the image type is appended; under public.video it finds nothing declared.
    auto test = [&](const std::string& tagClass, const std::string& tag) {
        if (!hasImage && ConformsToTag(tagClass, tag, "public.image")) {
            superTypes.push_back(image);
            hasImage = true;
        }
        if (!hasVideo && ConformsToTag(tagClass, tag, "public.video")) {
            superTypes.push_back(video);
            hasVideo = true;
        }
    };
    if (extensions) {
        for (const std::string& extension : *extensions) test(platform::kTagClassFilenameExtension, extension);
    }
    if (fileTypes) {
        for (FileType fileType : *fileTypes) test(platform::kTagClassOSType, platform::StringForOSType(fileType));
    }
}
