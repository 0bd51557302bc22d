/*
 * Maps item names between this machine and a server, and finds a free name for a new local item.
 * An upload name is trimmed, has characters replaced and is then percent coded or fitted to the
 * preferred encoding; a download name loses its folder, is decoded and last becomes a single local
 * component. The in-place variants build the whole result as a string before they copy it back, so
 * a failure leaves the buffer as it was.
 */
#include "system/transfer_names.h"

#include "core/exception_logging.h"
#include "core/error.h"
#include "core/throw_with_backtrace.h"
#include "system/ftp_server_types.h"
#include "system/name_extensions.h"
#include "system/transfer_names_settings.h"

#include <cstring>

namespace {

// File Manager's result for a name that cannot be used.
constexpr int32_t kBadNameError = -37;
constexpr size_t kMaximumNameUnits = 255;

bool IsASCIIWhiteSpace(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
}

bool IsHexDigit(char byte)
{
    return (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'f') || (byte >= 'A' && byte <= 'F');
}

// A name ending in the separator becomes empty, which MakeSafeLocalName later turns into "_".
void RemoveThroughLast(std::string& name, char separator)
{
    const size_t position = name.rfind(separator);
    if (position != std::string::npos) name.erase(0, position + 1);
}

// "[DIR]FILE.TXT" names FILE.TXT; "[.NAME]" names the folder NAME.
void RemoveVMSDirectory(std::string& name)
{
    if (name.empty() || name[0] != '[') return;
    const size_t close = name.rfind(']');
    if (close == std::string::npos) return;
    if (close != name.size() - 1) {
        name.erase(0, close + 1);
    } else if (name.size() >= 4 && name[1] == '.') {
        // Drops "[." and "]", three characters: "[.NAME]" has 7, so 4 are taken from index 2.
        // "[.]" and "[A.B]" do not qualify and stay whole.
        name = name.substr(2, name.size() - 3);
    }
}

void RemoveServerFolder(std::string& name, int32_t serverType)
{
    switch (serverType) {
    case serverType_UNIX:
    case serverType_MachTen:
    case serverType_WindowsNT:
    case serverType_NetWare:
    case serverType_UnixPaths:
    case serverType_WindowsCE:
        RemoveThroughLast(name, '/');
        break;
    case serverType_VMS:
        RemoveVMSDirectory(name);
        break;
    case serverType_WFTPD:
        // Together the two passes cut after the last separator of either kind, so "dir\sub/a.txt"
        // gives "a.txt".
        RemoveThroughLast(name, '\\');
        RemoveThroughLast(name, '/');
        break;
    default:
        break;
    }
}

// One component of a Linux path that names an item inside the folder.
void MakeSafeLocalName(std::string& name)
{
    for (char& byte : name) {
        if (byte == '/') byte = ':';
        if (byte == '\0') byte = '_';
    }
    if (name.empty() || name == ".") name = "_";
    if (name == "..") name = "__";
}

bool CopyBack(const std::string& result, char* buffer, size_t size)
{
    // A buffer of 4 takes at most 3 bytes, as the NUL needs one. A NUL inside the result would end
    // the name early, so it is refused too.
    if (result.size() >= size || std::memchr(result.data(), '\0', result.size()) != nullptr) return false;
    std::memcpy(buffer, result.data(), result.size());
    buffer[result.size()] = '\0';
    return true;
}

size_t UTF16Units(const std::string& utf8)
{
    return Utilities::UTF8ToUTF16(utf8).size() / 2;
}

bool FitsAName(const std::string& name)
{
    return name.size() <= kMaxFileNameBytes && UTF16Units(name) <= kMaximumNameUnits;
}

// The name without its last character (UTF-8).
void RemoveLastCharacter(std::string& name)
{
    while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) name.pop_back();
    if (!name.empty()) name.pop_back();
}

}  // namespace

std::string remoteNameForUpload(const std::string& localName, int32_t serverType, bool utf8Names)
{
    // Trimming comes before line breaks are replaced: with the setting on, "a \n" gives "a", where
    // the other order would give "a _".
    std::string name = localName;
    if (Utilities::StripTrailingSpacesOnUploadSetting()) {
        while (!name.empty() && IsASCIIWhiteSpace(name.back())) name.pop_back();
    }
    for (char& byte : name) {
        if (byte == '\r' || byte == '\n') byte = '_';
    }
    // Leaves before the '/' swap because percentEncodeName codes '/' itself; the server type and
    // utf8Names then make no difference.
    if (Utilities::EncodedNamesSetting()) return percentEncodeName(name);
    if (serverType != serverType_pSOS) {
        for (char& byte : name) {
            if (byte == '/') byte = ':';
        }
    }
    if (utf8Names) return name;
    // A name the preferred encoding cannot hold stays as it is and goes to
    // the server as UTF-8: made of '_' for what the encoding lacks, it
    // would be stored under another name without a word.
    try {
        return Utilities::FromPreferredEncoding(Utilities::ToPreferredEncoding(name));
    } catch (const Utilities::TextEncodingError&) {
        // The exception can also mean that the name was not UTF-8 to begin with, and such a name
        // must not go out as UTF-8.
        if (!Utilities::IsValidUTF8(name.data(), name.size())) throw;
        return name;
    }
}

bool makeUploadNameInPlace(char* name, size_t size, int32_t serverType)
{
    try {
        return CopyBack(remoteNameForUpload(name, serverType), name, size);
    } catch (...) {
        LogCurrentException();
        return false;
    }
}

std::string localNameForDownload(const std::string& listedName, int32_t serverType)
{
    std::string name = listedName;
    // The order matters. Folders go before decoding, so a coded slash is not taken for a
    // separator, and the local rules come last to catch what decoding brings out: for a UNIX
    // server with coding on, "dir/a%2fb" gives "a%2fb", then "a/b", then "a:b".
    RemoveServerFolder(name, serverType);
    if (Utilities::EncodedNamesSetting()) name = percentDecodeName(name);
    MakeSafeLocalName(name);
    return name;
}

bool makeLocalNameInPlace(char* name, size_t size, int32_t serverType)
{
    try {
        return CopyBack(localNameForDownload(name, serverType), name, size);
    } catch (...) {
        LogCurrentException();
        return false;
    }
}

std::string percentEncodeName(const std::string& name)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    const std::string bytes = Utilities::ToPreferredEncodingLossy(name);
    std::string encoded;
    encoded.reserve(bytes.size());
    for (char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        // '%' is coded as well, or a name that really holds "%2f" would come back with a '/'.
        if (value == 0x00 || value == '%' || value == '/' || value >= 0x80) {
            encoded += '%';
            encoded += kDigits[value >> 4];
            encoded += kDigits[value & 0x0F];
        } else {
            encoded += byte;
        }
    }
    return encoded;  // ASCII, the same in UTF-8
}

std::string percentDecodeName(const std::string& name)
{
    const std::string bytes = Utilities::ToPreferredEncodingLossy(name);
    std::string decoded;
    decoded.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Incomplete or malformed sequences are copied as they are, such as the '%' that ends
        // "50%".
        if (bytes[i] == '%' && i + 2 < bytes.size() && IsHexDigit(bytes[i + 1]) && IsHexDigit(bytes[i + 2])) {
            decoded += static_cast<char>(16 * hexDigitValue(bytes[i + 1]) + hexDigitValue(bytes[i + 2]));
            // Skips the two digits, while the loop's ++i passes the '%'. Decoded bytes are not
            // looked at again, so "%252f" gives "%2f" and not '/'.
            i += 2;
        } else {
            decoded += bytes[i];
        }
    }
    // Converted only when all bytes are there, as several of them may form one character.
    return Utilities::FromPreferredEncoding(decoded);
}

int hexDigitValue(char digit)
{
    if (digit >= '0' && digit <= '9') return digit - '0';
    const char upper = digit >= 'a' && digit <= 'z' ? char(digit - 'a' + 'A') : digit;
    // 'A' is 65, so 'A' to 'F' give 10 to 15. Nothing is checked here; percentDecodeName tests
    // with IsHexDigit first.
    return upper - 55;
}

int16_t uniquifyName(const Utilities::FileRef& folder, HFSUniStr255& name)
{
    try {
        Utilities::FileRef parent = folder;
        parent.ResolveAliasFile();
        const std::string original = Utilities::UniCharsToString(name.unicode, name.length, Utilities::encodingUTF8);
        const std::string extension = Utilities::GetNameExtension(original);
        const std::string stem = Utilities::RemoveNameExtension(original);
        for (uint64_t n = 1;; ++n) {
            // Each n starts again from the full stem, since the room left depends on the digits in
            // n.
            std::string base = stem;
            std::string candidate;
            for (;;) {
                candidate = base + " " + std::to_string(n);
                if (!extension.empty()) candidate = Utilities::AddNameExtension(candidate, extension);
                if (FitsAName(candidate)) break;
                // The number and extension alone are too long, and with nothing left to shorten
                // this loop would never end.
                if (base.empty()) ThrowWithBacktrace(OSError(kBadNameError));
                RemoveLastCharacter(base);
            }
            if (!parent.TryGetChild(candidate)) {
                // The record is written only here, so after a failure to find a name it still
                // holds the original.
                stringToHFSUniStr255(name, candidate);
                return 0;
            }
        }
    } catch (...) {
        return static_cast<int16_t>(OSStatusFromCurrentException());
    }
}
