// Opening the files handed to the program (the command line, the Open
// panel, a second launch): each file's kind comes from its Finder type
// first, then from its extension (compared without regard to case), and
// picks what opening does. The first file that fails is reported and
// nothing after it opens; an unrecognised kind ends the call silently.
#pragma once

#include "core/text_conversion.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

enum class DocumentKind {
    MirrorDocument,        // 'LMrr' or ".ludraMirror", also a droplet's settings
    OldShortcutFile,       // 'AURL': lines of a command code and an address
    ShortcutList,          // 'LLSX' or ".ludraShortcuts"
    ForeignShortcutList,   // 'ALST' (another client's) or 'LLST' (the old text form)
    PartialDownload,       // 'Ltmp'
    Unrecognised,
};

// The checks in their order, the first match winning: 'LMrr', 'AURL',
// ".ludraMirror", 'LLSX', ".ludraShortcuts", 'ALST', 'Ltmp', 'LLST'.
DocumentKind KindOfDocument(OSType fileType, const std::string& fileName);

// What opening each kind does; each answers a status (0 = success). A
// mirror document it refuses may come with the sentence that says why.
class DocumentActions {
public:
    virtual ~DocumentActions() = default;
    virtual int32_t OpenMirrorDocument(const std::filesystem::path& file, std::string& refusal) = 0;
    virtual int32_t RunShortcutFile(const std::filesystem::path& file) = 0;
    virtual int32_t OpenShortcutList(const std::filesystem::path& file) = 0;
    virtual int32_t OpenForeignShortcutList(const std::filesystem::path& file) = 0;
    virtual int32_t ResumePartialDownload(const std::filesystem::path& file) = 0;
};

// The actions of the running program: the engine's documents, the shortcut
// windows (ShortcutWindows()) and the Resume Download window's resume.
DocumentActions& ProgramDocumentActions();

// Opens the files in order. An action's exception becomes its status (and
// a trace report); a non-zero status, or a Finder type that cannot be read,
// is shown with ReportError (with the refusal's sentence when there is one)
// and ends the call. False only when a file of
// no recognised kind ended it. A failure goes to beforeReport (its status
// and the refusal's sentence, "" without one) before its alert shows:
// whoever handed the files over is answered without waiting for the user.
using FailureAnswer = std::function<void(int32_t status, const std::string& text)>;
bool OpenFiles(const std::vector<std::filesystem::path>& files, DocumentActions& actions,
               const FailureAnswer& beforeReport = {});
