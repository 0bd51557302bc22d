// Uniform type identifiers on a desktop without them: type declarations
// ("UTTypeIdentifier", "UTTypeConformsTo", "UTTypeTagSpecification") read
// from the table the program ships (UniformTypes.plist among its resources),
// joined to the freedesktop MIME database through the table's MIME tags.
//
// A MIME type the table lacks gets a declaration of its own, made on demand:
// its identifier is derived from the MIME type (so it is the same in every
// run), its super types come from the MIME type's parents and its extensions
// from the database's globs. A tag that nothing declares gets a "dyn."
// identifier that encodes the tag, so that asking for the identifier's
// preferred tag gives the tag back.
//
// Nothing here touches the file system beyond reading the table and the MIME
// database: a tag is only ever a lookup key. Main thread only.
#pragma once

#include "platform/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The tag classes of "UTTypeTagSpecification".
inline constexpr const char* kTagClassFilenameExtension = "public.filename-extension";
inline constexpr const char* kTagClassOSType = "com.apple.ostype";
inline constexpr const char* kTagClassMIMEType = "public.mime-type";

// True unless tests switched the declarations off: then every question below
// is answered as by a system that has no type declarations at all.
bool UniformTypesAvailable();
void SetUniformTypesAvailableForTesting(bool available);

// The declaration of an identifier; an empty holder when nothing declares it
// (identifiers beginning with "dyn." included).
DictionaryRef CopyTypeDeclaration(const std::string& identifier);

// Who declares an identifier: the desktop (the shipped table's system part
// and the MIME database), the program itself, or nobody.
enum class TypeDeclarer { None, System, Program };
TypeDeclarer TypeDeclaringBundle(const std::string& identifier);

// The first tag of the class that the identifier's declaration lists, or the
// tag a "dyn." identifier encodes; nothing when there is none.
std::optional<std::string> CopyPreferredTagWithClass(const std::string& identifier, const std::string& tagClass);

// The identifier the system prefers for a tag among the types that conform
// to conformingTo (any type when it is empty). Never empty when the layer is
// available: a tag nothing declares gets a "dyn." identifier.
std::string CreatePreferredIdentifierForTag(const std::string& tagClass, const std::string& tag,
                                            const std::string& conformingTo);

// Four-character codes as "com.apple.ostype" tags: the four bytes, first
// byte first. A tag that is not four bytes long gives 0.
std::string StringForOSType(uint32_t code);
uint32_t OSTypeFromString(const std::string& tag);

// How the desktop shows files of a MIME type: its description in the user's
// language and its theme icon names, the most specific first.
struct MimeTypeLook {
    std::string mimeType;
    std::string description;
    std::vector<std::string> iconNames;
};
// Of files named with the extension (no dot); nothing when the database
// does not know the extension.
std::optional<MimeTypeLook> LookForExtension(const std::string& extension);
// Of folders.
MimeTypeLook LookForFolder();

}  // namespace platform
