// How the program asks the desktop about applications: opening an address
// in the application chosen for it, finding an application by creator
// code, bundle identifier (desktop-file id) or name, the application that
// opens an address, and which application handles "ftp" and "ftps"
// addresses (the x-scheme-handler defaults of mimeapps.list).
//
// No fitting application is an empty answer, never an error; every other
// failure raises OSError. Role masks are accepted for the callers' sake:
// desktop entries have no roles, so every application fits every role.
#pragma once

#include "system/application_ref.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Utilities {

inline constexpr int32_t kLSUnknownErr = -10810;              // the desktop refused, for a reason of its own
inline constexpr int32_t kLSNotAnApplicationErr = -10811;     // no desktop entry with an id
inline constexpr int32_t kLSApplicationNotFoundErr = -10814;  // no application fits
inline constexpr int32_t kLSMalformedAddressErr = -50;        // the text is not an address

// The program's own creator code.
inline constexpr OSType kLudraSignature = 0x4C645261;  // 'LdRa'

// Launch Services role masks.
inline constexpr uint32_t kLSRolesViewer = 2;
inline constexpr uint32_t kLSRolesEditor = 4;
inline constexpr uint32_t kLSRolesAll = 0xFFFFFFFF;

// Opens the address (well-formed and escaped) in the application that
// handles its scheme, or for a file: address the file's type. The password
// of the address's user information is never passed on. OSError -50 for a
// text that is not an address, kLSApplicationNotFoundErr when nothing
// handles it, -43 for a file that is not there.
void OpenURL(const std::string& address);

// The application for files of a Finder type, a creator code and a name
// extension (no dot): nothing when type and creator are 0 and the extension
// is absent or empty. Otherwise the application with the creator code, else
// the default application of the extension's MIME type, else of the type's
// ('TEXT' is text/plain; the desktop knows no other Finder types).
std::optional<ApplicationRef> ApplicationForInfo(OSType type, OSType creator,
                                                 const std::optional<std::string>& extension, uint32_t roles);

// Nothing when the creator is 0 or '????' and neither a bundle identifier
// nor a name is given (present and not empty). Otherwise the first
// application that matches everything given; failing that, the one with
// the creator code (or the running program itself, for its own code), then
// the one with the bundle identifier, then the one with the name.
std::optional<ApplicationRef> FindApplication(OSType creator, const std::optional<std::string>& bundleIdentifier,
                                              const std::optional<std::string>& name);

// FindApplication with the creator alone.
std::optional<ApplicationRef> FindApplicationWithCreator(OSType creator);

// The application that opens the address; OSError -50 for a text that is
// not an address, -43 for a file: address of a file that is not there.
std::optional<ApplicationRef> DefaultApplicationForURL(const std::string& address, uint32_t roles);
// Every application that can open the address, the default one first (for
// "sftp://", every handler of "sftp" addresses); an empty list for a text
// that is not an address or a file that is not there.
std::vector<ApplicationRef> ApplicationsForURL(const std::string& address, uint32_t roles);

// Every application for files of the MIME type, the default one first (the
// desktop's answer for a file of that type, asked without making one).
std::vector<ApplicationRef> ApplicationsForMimeType(const std::string& mimeType, uint32_t roles);
// The application's desktop entry lists the MIME type or one of its MIME
// parents: it takes such files. False for a program without an entry.
bool ApplicationAcceptsMimeType(const ApplicationRef& application, const std::string& mimeType, uint32_t roles);

// The scheme's default handler.
std::optional<ApplicationRef> DefaultHandlerForURLScheme(const std::string& scheme);
// Makes the application the scheme's default handler. A failed assertion
// for an application whose file is gone; kLSNotAnApplicationErr for one
// without a bundle identifier.
void SetDefaultHandlerForURLScheme(const std::string& scheme, const ApplicationRef& application);

// The default handler of "ftp" addresses.
std::optional<ApplicationRef> DefaultFTPHandler();
// The handler of "ftp", then of "ftps"; when the first fails, the second is
// not changed.
void MakeDefaultFTPHandler(const ApplicationRef& application);
// The default handler of "sftp" addresses, and the making of it.
std::optional<ApplicationRef> DefaultSFTPHandler();
void MakeDefaultSFTPHandler(const ApplicationRef& application);

}  // namespace Utilities
