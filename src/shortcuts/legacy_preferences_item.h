// Items that earlier versions kept in the preferences folder ("Ludra
// Shortcuts", "Ludra Prefs"): read once, never created. Linux has the
// user's preferences folder only, no local or Classic one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The item of that name in the user's preferences folder, when there is one.
std::optional<std::filesystem::path> LegacyPreferencesItem(const std::string& name);
