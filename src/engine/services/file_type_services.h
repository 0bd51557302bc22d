// What the file transfer steps ask of the file types and of the helper
// applications: whether a name is text, how its type is transferred and
// what its type does after a download, and the editor that opens a copy.
// The file-types library derives from FileTypeServices and start-up
// installs its object; until then the quiet defaults below run: every
// name is data transferred in binary, no type asks for anything after a
// download and no editor is known.
#pragma once

#include "engine/services/installed_service.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

// What a type asks for after a download (its transfer action).
enum class ETransferAction { none = 0, open_with_application = 2, edit = 3 };

class FileTypeServices {
public:
    virtual ~FileTypeServices() = default;
    // The name's type conforms to "public.text".
    virtual bool IsText(const std::string& /*name*/) { return false; }
    // The transfer mode of the name's type: true "Binary", false "Text";
    // none when no type is known for the name.
    virtual std::optional<bool> TransferModeIsBinary(const std::string& /*name*/) { return std::nullopt; }
    // The transfer mode of "com.ludralabs.unknown-file" is not "Text".
    virtual bool UnknownFilesAreBinary() { return true; }
    // The name's type conforms to "com.apple.binhex-archive".
    virtual bool IsBinHexArchive(const std::string& /*name*/) { return false; }
    // "public.audio", "public.video", "public.image" or "public.data".
    virtual std::string MediaKind(const std::string& /*name*/) { return "public.data"; }
    virtual ETransferAction TransferAction(const std::string& /*name*/) { return ETransferAction::none; }
    // The AppleSingle type decodes automatically.
    virtual bool AutoDecodeAppleSingle() { return false; }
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
};

inline void InstallFileTypeServices(std::unique_ptr<FileTypeServices> services)
{
    InstalledService<FileTypeServices>::Install(std::move(services));
}
inline FileTypeServices& GetFileTypeServices() { return InstalledService<FileTypeServices>::Get(); }
