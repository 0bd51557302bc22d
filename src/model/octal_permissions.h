// Reads the permission bits a person types: three octal digits, optionally
// after one "0" ("755" and "0755" are both octal 755).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Nothing unless the whole text has that form (no white space, no sign).
std::optional<uint16_t> ParseOctalPermissions(const std::string& text);
