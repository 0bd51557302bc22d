// The names of transferred items: the name a local item gets on a server
// (upload), the name a listed item gets on this machine (download), their
// optional percent coding, and a free name for a new local item in a folder.
// The rules depend on the connection's server type (system/ftp_server_types.h)
// and read the name preferences at every call (system/transfer_names_settings.h).
//
// A local name is one component of a Linux path: whatever a server lists,
// the local name holds no '/' and no NUL and is never "", "." or "..", so a
// download always stays in the folder it is made in. Names are UTF-8.
#pragma once

#include "core/text_conversion.h"
#include "system/file_ref.h"

#include <cstddef>
#include <cstdint>
#include <string>


// ---- Uploads ----

// Trailing white space removed (when "StripTrailingSpacesOnUpload" is on),
// line breaks made '_', then either the percent coding (when "EncodedNames"
// is on) or '/' made ':' (except for pSOS servers); finally, unless the
// connection's names travel as UTF-8 (utf8Names), the name as the preferred
// encoding reads it back, or the name unchanged when that encoding lacks one
// of its characters (the connection then sends it as UTF-8): no character
// is ever replaced. Raises TextEncodingError when the name is not UTF-8.
std::string remoteNameForUpload(const std::string& localName, int32_t serverType, bool utf8Names = false);
// The same on a zero-terminated name in a buffer of size bytes. False, with
// the buffer unchanged, when the result does not fit or the name cannot be
// mapped (the failure is logged).
bool makeUploadNameInPlace(char* name, size_t size, int32_t serverType);

// ---- Downloads ----

// The server's folder part removed by the server type's path syntax, the
// percent coding undone (when "EncodedNames" is on), then made a safe local
// name: '/' becomes ':' (the same swap the Finder-level names made, now at
// the file-system level), NUL becomes '_', and "", "." and ".." become "_",
// "_" and "__".
std::string localNameForDownload(const std::string& listedName, int32_t serverType);
// The same on a zero-terminated name in a buffer of size bytes; false, with
// the buffer unchanged, when the result does not fit or the name cannot be
// mapped (logged).
bool makeLocalNameInPlace(char* name, size_t size, int32_t serverType);

// ---- Percent coding ----

// In the preferred encoding (lossy), NUL, '%', '/' and every byte from 0x80
// become '%' and two lower-case hexadecimal digits: 'a/b%c' gives 'a%2fb%25c'.
std::string percentEncodeName(const std::string& name);
// Every '%' followed by two hexadecimal digits becomes that byte; the bytes
// are then read in the preferred encoding. Raises TextEncodingError when
// they are not text in it.
std::string percentDecodeName(const std::string& name);
// The value 0 to 15 of a hexadecimal digit; other characters give nonsense.
int hexDigitValue(char digit);

// ---- New local items ----

// After making an item named name in the folder failed because the name was
// taken: the first free name "<name> <n>" (before the extension, n = 1, 2 ...)
// written back into the record. A name that would exceed 255 UTF-16 units or
// 255 bytes has its part before the number shortened. 0, or the status of
// the failure (logged).
int16_t uniquifyName(const Utilities::FileRef& folder, HFSUniStr255& name);
