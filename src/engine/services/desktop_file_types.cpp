#include "engine/services/desktop_file_types.h"

#include "core/exception_logging.h"
#include "system/application_ref.h"
#include "system/applications_processes.h"
#include "system/editors.h"
#include "system/file_ref.h"
#include "types/standard_types.h"

std::optional<std::filesystem::path> DesktopFileTypeServices::EditorFor(const std::string& name)
{
    try {
        const std::optional<Utilities::ApplicationRef> editor =
            AbstractType::TypeForFileName(name, StandardTypes::Data()).GetEditor();
        if (!editor) return std::nullopt;
        return std::filesystem::path(editor->GetFile().GetPath());
    } catch (...) {
        // An editor whose file went away meanwhile is no editor.
        LogCurrentException();
        return std::nullopt;
    }
}

bool DesktopFileTypeServices::IsListedEditor(const std::filesystem::path& editor)
{
    try {
        return Utilities::isListedEditor(Utilities::ApplicationRef(Utilities::FileRef(editor.string(), false)));
    } catch (...) {
        LogCurrentException();
        return false;
    }
}

int32_t DesktopFileTypeServices::OpenWithEditor(const std::filesystem::path& file,
                                                const std::filesystem::path& editor, bool protocol,
                                                const std::string& address)
{
    try {
        const Utilities::ApplicationRef application(Utilities::FileRef(editor.string(), false));
        return Utilities::openFileWithApp64(application, protocol, address.c_str(),
                                            Utilities::FileRef(file.string(), false));
    } catch (...) {
        return OSStatusFromCurrentException();
    }
}

void InstallDesktopFileTypeServices()
{
    InstallFileTypeServices(std::make_unique<DesktopFileTypeServices>());
}
