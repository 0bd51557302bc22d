// Texts shown to people, looked up by their English text in the bundle's
// strings tables: the default table for ordinary texts, "ErrorMessages" for
// the texts of errors. The translator's comment plays no part at run time.
#pragma once

#include <optional>
#include <string>

// What the lookup answers for a key its table lacks; a table entry whose
// text is exactly this counts as missing too.
inline constexpr const char* kNotLocalizedSentinel = "Not localized (A431C190-6986-11D8-BBDA-000A95AEFF06)";

// The default table's text for the key, or the key itself when it has none.
std::string LocalizedString(const char* key, const char* comment);
std::string LocalizedStringForKey(const std::string& key);

// The entry of the default table, or of the named table; nothing when absent.
std::optional<std::string> TryLocalizedString(const std::string& key);
std::optional<std::string> TryLocalizedStringFromTable(const std::string& table, const std::string& key);

// Marks a text for the strings tables without looking it up now; callers
// localize it later with LocalizedStringForKey.
inline std::string UnlocalizedString(const char* key, const char* /*comment*/)
{
    return key;
}
