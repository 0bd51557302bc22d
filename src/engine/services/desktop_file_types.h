// The helper applications of file types as the desktop gives them: a
// name's editor is its type's Editor setting, and an editor opens a copy
// through its desktop entry. Start-up installs this object; engine tests
// derive from it to keep the type's editors while they record the opening
// instead of starting an application.
#pragma once

#include "engine/services/file_type_services.h"

class DesktopFileTypeServices : public FileTypeServices {
public:
    DesktopFileTypeServices();
    // The type's editor as the desktop's defaults are now: defaults changed
    // since the types were read (xdg-mime, the desktop's settings) have the
    // types read again.
    std::optional<std::filesystem::path> EditorFor(const std::string& name) override;
    bool IsListedEditor(const std::filesystem::path& editor) override;
    int32_t OpenWithEditor(const std::filesystem::path& file, const std::filesystem::path& editor, bool protocol,
                           const std::string& address) override;
    std::string OpenFailureText() override { return mOpenFailure; }

private:
    std::string mOpenFailure;
    std::string mDefaultsStamp;
};

void InstallDesktopFileTypeServices();
