// What the file transfer steps ask of the helper applications: the editor
// that opens a local copy of a name, and opening it. (What a name's type
// says is asked of the file types directly, engine/files/name_file_types.h.)
// The applications library derives from FileTypeServices and start-up
// installs its object; until then the quiet defaults below run: no editor
// is known.
#pragma once

#include "engine/services/installed_service.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class FileTypeServices {
public:
    virtual ~FileTypeServices() = default;
    // The editor of the name's type: the application's path.
    virtual std::optional<std::filesystem::path> EditorFor(const std::string& /*name*/) { return std::nullopt; }
    // The editor reports saves and closing itself (a listed editor).
    virtual bool IsListedEditor(const std::filesystem::path& /*editor*/) { return false; }
    // Opens the file with the editor; 0 or an OSStatus.
    virtual int32_t OpenWithEditor(const std::filesystem::path& /*file*/, const std::filesystem::path& /*editor*/,
                                   bool /*protocol*/, const std::string& /*address*/)
    {
        return -10814;  // kLSApplicationNotFoundErr
    }
    // Why the last OpenWithEditor that failed did, in words that name the
    // editor; empty when nothing more than its status is known.
    virtual std::string OpenFailureText() { return {}; }
};

inline void InstallFileTypeServices(std::unique_ptr<FileTypeServices> services)
{
    InstalledService<FileTypeServices>::Install(std::move(services));
}
inline FileTypeServices& GetFileTypeServices() { return InstalledService<FileTypeServices>::Get(); }
