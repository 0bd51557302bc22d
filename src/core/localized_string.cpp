#include "core/localized_string.h"

#include "platform/bundle.h"

std::optional<std::string> TryLocalizedStringFromTable(const std::string& table, const std::string& key)
{
    std::optional<std::string> text = platform::Bundle::Main().localizedString(key, table);
    if (!text || *text == kNotLocalizedSentinel) return std::nullopt;
    return text;
}

std::optional<std::string> TryLocalizedString(const std::string& key)
{
    return TryLocalizedStringFromTable(std::string(), key);
}

std::string LocalizedStringForKey(const std::string& key)
{
    return TryLocalizedString(key).value_or(key);
}

std::string LocalizedString(const char* key, const char* /*comment*/)
{
    return LocalizedStringForKey(key);
}
