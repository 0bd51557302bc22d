// What a downloaded file keeps about the application chosen to open it and
// about where it came from. Linux has no per-file binding, custom icon or
// quarantine: the chosen application's path is remembered in the attribute
// "user.ludra.binding", and a download's addresses go into the freedesktop
// attributes "user.xdg.origin.url" and "user.xdg.referrer.url", never with
// a password in them. On a file system that keeps no user attributes
// nothing is stored.
//
// Use: BindToApplication after a download the user asked to open with an
// application, RemoveCustomIcon to undo it, SetQuarantineAttributes for a
// downloaded file; FindDocumentTypeIconFile reads an application's
// information dictionary.
#pragma once

#include "platform/value.h"

#include <optional>
#include <string>

namespace Utilities {

class ApplicationRef;
class FileRef;

inline constexpr const char* kBindingAttribute = "user.ludra.binding";
// Where the file was downloaded from (what the platform calls the data URL)...
inline constexpr const char* kOriginURLAttribute = "user.xdg.origin.url";
// ...and the address that led there (the platform's origin URL).
inline constexpr const char* kReferrerURLAttribute = "user.xdg.referrer.url";

// Remembers the application (its path, whole) as the one that opens the
// file. The content type identifier, which picks a document icon where
// files carry custom icons, plays no part here. A failed assertion
// "this->is_initialized()" when the application's file no longer exists;
// OSError when the file is gone or the attribute cannot be written.
void BindToApplication(const FileRef& file, const std::string& contentTypeIdentifier,
                       const ApplicationRef& application);

// Forgets the file's application. OSError when the file is gone or the
// attribute cannot be removed.
void RemoveCustomIcon(const FileRef& file);

// The icon file that an information dictionary names ("CFBundleTypeIconFile")
// for the first document type ("CFBundleDocumentTypes") whose list under key
// ("LSItemContentTypes" or "CFBundleTypeExtensions") holds value, compared
// ignoring case; document types without an icon file are passed over, and
// so are entries that are not dictionaries and list elements that are not
// text. Nothing when no document type matches.
std::optional<std::string> FindDocumentTypeIconFile(const platform::DictionaryRef& infoDictionary,
                                                     const std::string& key, const std::string& value);

// Marks a downloaded item with the addresses it came from, each with the
// password of its user information left out. An address that is not a URL
// is not stored. With neither address nothing happens. OSError when the
// item is gone or an attribute cannot be written.
void SetQuarantineAttributes(const FileRef& item, const std::optional<std::string>& dataURL,
                             const std::optional<std::string>& originURL);

}  // namespace Utilities
