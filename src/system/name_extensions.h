// File-name extensions: finding, adding, replacing and removing the extension
// of a name. The rules look only at '.', ';' and ASCII white space, so they
// work alike on UTF-8 and on other encodings built on ASCII: a dot at the very
// start of a name opens no extension, an extension holds no white space, and
// a ';' after the extension ends it without being part of it ("REPORT.TXT;3").
#pragma once

#include <cstddef>
#include <string>

namespace Utilities {

// Where a name's last extension lies: the index of its dot and its length in
// bytes, dot included. Without an extension the length is 0 and the index is
// where one would be inserted.
struct NameExtensionRange {
    size_t start;
    size_t length;
    friend bool operator==(const NameExtensionRange&, const NameExtensionRange&) = default;
};

NameExtensionRange FindNameExtension(const std::string& name);

// The extension without its dot; empty when there is none.
std::string GetNameExtension(const std::string& name);
// The name without its last extension.
std::string RemoveNameExtension(const std::string& name);
// The name with the extension added after its current one (before a ';'
// suffix); a dot is put in front when missing; an empty extension adds nothing.
std::string AddNameExtension(const std::string& name, const std::string& extension);
// The name with its last extension replaced; an empty extension removes it.
std::string ReplaceNameExtension(const std::string& name, const std::string& extension);
// The extension with a '.' in front when it is not empty and has none.
std::string DottedExtension(const std::string& extension);
// The name with every extension removed, one after the other.
std::string RemoveAllNameExtensions(const std::string& name);
// The name without the (possibly compound) extension when it ends with it,
// otherwise the name unchanged; byte for byte, case-sensitive.
std::string StripNameExtension(const std::string& name, const std::string& extension);

}  // namespace Utilities
