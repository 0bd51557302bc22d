/*
 * Edits file names as byte strings around a single range: FindNameExtension locates the last
 * extension, or the spot where one would go, and the other functions cut, insert or compare there.
 * Because that range stops before a ';' suffix, the suffix survives the edits. No state is kept
 * between calls, and results are new values.
 */
#include "system/name_extensions.h"

namespace Utilities {

namespace {

// Unlike std::isspace, this ignores the C locale and accepts negative chars, which UTF-8 bytes can
// be.
bool IsASCIIWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string ExtensionText(const std::string& name, const NameExtensionRange& range)
{
    return name.substr(range.start, range.length);
}

}  // namespace

// Just the last dot is tried: "Mr. Smith" has a space after it and so no extension. "REPORT.TXT;3"
// gives {6, 4} and "README;2" gives {6, 0}.
NameExtensionRange FindNameExtension(const std::string& name)
{
    size_t dot = name.rfind('.');
    if (dot == 0) dot = std::string::npos;
    if (dot != std::string::npos) {
        for (size_t i = dot + 1; i < name.size(); ++i) {
            if (IsASCIIWhiteSpace(name[i])) {
                dot = std::string::npos;
                break;
            }
        }
    }
    size_t semicolon = name.rfind(';');
    if (dot == std::string::npos) {
        return {semicolon == std::string::npos ? name.size() : semicolon, 0};
    }
    if (semicolon == std::string::npos || semicolon < dot) return {dot, name.size() - dot};
    return {dot, semicolon - dot};
}

std::string GetNameExtension(const std::string& name)
{
    NameExtensionRange range = FindNameExtension(name);
    if (range.length == 0) return {};
    std::string extension = ExtensionText(name, range);
    if (extension.front() == '.') extension.erase(0, 1);
    return extension;
}

std::string RemoveNameExtension(const std::string& name)
{
    NameExtensionRange range = FindNameExtension(name);
    std::string result = name;
    result.erase(range.start, range.length);
    return result;
}

std::string AddNameExtension(const std::string& name, const std::string& extension)
{
    if (extension.empty()) return name;
    NameExtensionRange range = FindNameExtension(name);
    std::string result = name;
    // Inserting at the range's end turns "a.txt;3" plus "gz" into "a.txt.gz;3".
    result.insert(range.start + range.length, DottedExtension(extension));
    return result;
}

std::string ReplaceNameExtension(const std::string& name, const std::string& extension)
{
    NameExtensionRange range = FindNameExtension(name);
    std::string result = name;
    result.replace(range.start, range.length, DottedExtension(extension));
    return result;
}

std::string DottedExtension(const std::string& extension)
{
    if (extension.empty() || extension.front() == '.') return extension;
    return "." + extension;
}

std::string RemoveAllNameExtensions(const std::string& name)
{
    std::string current = name;
    for (;;) {
        std::string shorter = RemoveNameExtension(current);
        // Each round shortens the name or ends the loop.
        if (shorter == current) return current;
        current = std::move(shorter);
    }
}

std::string StripNameExtension(const std::string& name, const std::string& extension)
{
    std::string remaining = name;
    std::string pieces = DottedExtension(extension);
    // Compares from the last piece backwards. For "a.tar.gz" and "tar.gz", ".gz" goes from both;
    // ".tar" then counts as having no extension, as its dot comes first, and is compared whole.
    for (;;) {
        NameExtensionRange nameRange = FindNameExtension(remaining);
        NameExtensionRange pieceRange = FindNameExtension(pieces);
        if (pieceRange.length == 0) {
            // A single piece such as ".gz", whose dot is its first character.
            if (ExtensionText(remaining, nameRange) != pieces) return name;
            remaining.erase(nameRange.start, nameRange.length);
            return remaining;
        }
        if (ExtensionText(remaining, nameRange) != ExtensionText(pieces, pieceRange)) return name;
        remaining.erase(nameRange.start, nameRange.length);
        pieces.erase(pieceRange.start, pieceRange.length);
        if (pieces.empty()) return remaining;
    }
}

}  // namespace Utilities
