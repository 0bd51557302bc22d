// A zip archive of one folder: its regular files (top level) under the
// folder's own name, as a file manager's "compress" makes it.
#pragma once

#include <filesystem>
#include <string>

// False with the reason in `error`; a failed archive is removed.
bool ZipFolder(const std::filesystem::path& folder, const std::filesystem::path& archive, std::string& error);
