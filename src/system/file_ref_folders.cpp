// The standard folders: the XDG user directories for the user's Desktop,
// Downloads and Documents (from $XDG_CONFIG_HOME/user-dirs.dirs, else the
// usual folder under $HOME), the home folder, and the sound folders.
#include "system/file_ref.h"

#include "system/file_status.h"

#include "core/throw_with_backtrace.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace Utilities {

namespace {

constexpr OSType Code(const char (&text)[5])
{
    return OSType(uint8_t(text[0])) << 24 | OSType(uint8_t(text[1])) << 16 | OSType(uint8_t(text[2])) << 8 |
           OSType(uint8_t(text[3]));
}

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return "/";
}

// An XDG base folder: the variable when it holds an absolute path, else
// the fallback under the home folder.
std::string BaseFolder(const char* variable, const char* fallback)
{
    if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') return value;
    return HomeFolder() + "/" + fallback;
}

// The value of a line `KEY="$HOME/Folder"` or `KEY="/path"` of
// user-dirs.dirs; nothing when the file does not name the folder.
std::optional<std::string> UserDirectoryEntry(const std::string& key)
{
    std::ifstream file(BaseFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind(key + "=\"", 0) != 0) continue;
        const size_t start = key.size() + 2;
        std::string value;
        for (size_t i = start; i < line.size() && line[i] != '"'; ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) ++i;
            value += line[i];
        }
        if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
            return HomeFolder() + value.substr(5);
        }
        if (!value.empty() && value[0] == '/') return value;
        return std::nullopt;
    }
    return std::nullopt;
}

std::string UserDirectory(const char* key, const char* fallback)
{
    return UserDirectoryEntry(key).value_or(HomeFolder() + "/" + fallback);
}

}  // namespace

std::optional<std::string> StandardFolderPath(int16_t domain, OSType folderType)
{
    if (domain == kUserDomain) {
        if (folderType == Code("desk")) return UserDirectory("XDG_DESKTOP_DIR", "Desktop");
        if (folderType == Code("down")) return UserDirectory("XDG_DOWNLOAD_DIR", "Downloads");
        if (folderType == Code("docs")) return UserDirectory("XDG_DOCUMENTS_DIR", "Documents");
        if (folderType == Code("cusr")) return HomeFolder();
        if (folderType == Code("ssnd")) return BaseFolder("XDG_DATA_HOME", ".local/share") + "/sounds";
    } else if (domain == kLocalDomain) {
        if (folderType == Code("ssnd")) return std::string("/usr/local/share/sounds");
    } else if (domain == kOnSystemDisk) {
        if (folderType == Code("ssnd")) return std::string("/usr/share/sounds");
    }
    return std::nullopt;
}

FileRef FindFolder(int16_t domain, OSType folderType, bool create)
{
    const std::optional<std::string> path = StandardFolderPath(domain, folderType);
    if (!path) ThrowFileStatus(kFileNotFoundStatus);
    if (create) {
        std::error_code error;
        std::filesystem::create_directories(*path, error);
        if (error) ThrowFileError(error.value(), *path);
    }
    return FileRef(*path, true);
}

std::optional<FileRef> TryFindFolder(int16_t domain, OSType folderType, bool create)
{
    ScopedExceptionLoggingSuppression quiet;  // a missing folder is an answer here, not a fault
    try {
        return FindFolder(domain, folderType, create);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace Utilities
