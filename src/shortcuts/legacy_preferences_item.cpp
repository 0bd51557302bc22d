#include "shortcuts/legacy_preferences_item.h"

#include "platform/user_defaults.h"

std::optional<std::filesystem::path> LegacyPreferencesItem(const std::string& name)
{
    const std::filesystem::path path = platform::UserDefaultsFolder() / name;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return std::nullopt;
    return path;
}
