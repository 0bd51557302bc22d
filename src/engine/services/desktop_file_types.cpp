/*
 * Finds the editor for a file name, checks whether an application is a listed editor, and opens
 * files in one. Editor lookups go through the type registry's caches, and mDefaultsStamp tells
 * when those are out of date. Exceptions are turned into an empty result, false or a status code,
 * and mOpenFailure keeps a readable reason for the latest failed open.
 */
#include "engine/services/desktop_file_types.h"

#include "core/exception_logging.h"
#include "platform/desktop_apps.h"
#include "system/application_ref.h"
#include "system/applications_processes.h"
#include "system/editors.h"
#include "system/file_ref.h"
#include "types/standard_types.h"
#include "types/type_registry.h"

// Taking the stamp here means the first lookup flushes the caches only if the desktop's defaults
// have changed since construction.
DesktopFileTypeServices::DesktopFileTypeServices() : mDefaultsStamp(platform::DesktopDefaultsStamp()) {}

std::optional<std::filesystem::path> DesktopFileTypeServices::EditorFor(const std::string& name)
{
    try {
        // Without this check, a default application changed on the desktop while the program runs
        // could go unnoticed, because cached types would keep naming the former editor.
        if (std::string stamp = platform::DesktopDefaultsStamp(); stamp != mDefaultsStamp) {
            mDefaultsStamp = std::move(stamp);
            AbstractType::Registry::FlushCaches();
        }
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
        // An editor path that cannot be resolved counts as not listed.
        LogCurrentException();
        return false;
    }
}

int32_t DesktopFileTypeServices::OpenWithEditor(const std::filesystem::path& file,
                                                const std::filesystem::path& editor, bool protocol,
                                                const std::string& address)
{
    // Cleared first, so that a successful open does not leave the previous failure's text behind.
    mOpenFailure.clear();
    try {
        const Utilities::ApplicationRef application(Utilities::FileRef(editor.string(), false));
        std::string reason;
        const int32_t status = Utilities::openFileWithApp64(application, protocol, address.c_str(),
                                                            Utilities::FileRef(file.string(), false), &reason);
        // A failure without a reason leaves mOpenFailure empty, and the returned status is then
        // the only sign of it.
        if (status != 0 && !reason.empty()) {
            // "“Text Editor”: Unable to find terminal required for application"
            std::string name;
            // Has its own try so that a failing name lookup cannot replace the status of the open;
            // the reason is then shown without a name.
            try {
                name = application.GetName();
            } catch (...) {
                LogCurrentException();
            }
            mOpenFailure = name.empty() ? reason : "\u201c" + name + "\u201d: " + reason;
        }
        return status;
    } catch (...) {
        return OSStatusFromCurrentException();
    }
}

void InstallDesktopFileTypeServices()
{
    InstallFileTypeServices(std::make_unique<DesktopFileTypeServices>());
}
