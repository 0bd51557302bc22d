// The stored form of file-type settings: a dictionary from type identifier
// to an entry (a dictionary of the type's settings and, for types the
// settings themselves declare, its extensions, Finder file types and super
// types), and the dictionary form of an application reference.
#pragma once

#include "platform/value.h"
#include "system/application_ref.h"

#include <optional>

namespace TypeSettingsKeys {
inline constexpr const char* kExtrinsic = "Extrinsic";
inline constexpr const char* kExtensions = "Extensions";
inline constexpr const char* kFileTypes = "FileTypes";
inline constexpr const char* kSuperTypes = "SuperTypes";
inline constexpr const char* kCanAutoDecode = "CanAutoDecode";
inline constexpr const char* kAutoDecode = "AutoDecode";
inline constexpr const char* kTransferAction = "TransferAction";
inline constexpr const char* kAppendOutgoingExtension = "AppendOutgoingExtension";
inline constexpr const char* kTransferMode = "TransferMode";
inline constexpr const char* kOutgoingType = "OutgoingType";
inline constexpr const char* kApplication = "Application";
inline constexpr const char* kEditor = "Editor";
inline constexpr const char* kAlias = "Alias";
inline constexpr const char* kSignature = "Signature";
inline constexpr const char* kBundleID = "BundleID";
inline constexpr const char* kName = "Name";
}  // namespace TypeSettingsKeys

// The application an application reference names: the file its "Alias"
// resolves to, else what its "Signature", "BundleID" and "Name" say;
// nothing when it holds none of them. A value of the wrong kind is logged
// and counts as absent.
std::optional<Utilities::LazyApplicationRef> ReadApplicationRef(const platform::Dictionary& reference,
                                                                const std::string& context);
// The reference's creator code, bundle identifier and name as far as they
// are known; an empty dictionary for no reference.
platform::DictionaryRef WriteApplicationRef(const std::optional<Utilities::LazyApplicationRef>& application);

// A Finder file type as stored: its four characters, "" for none ('????'
// or 0); read back, "" gives 0.
std::string FileTypeToStoredString(uint32_t fileType);
