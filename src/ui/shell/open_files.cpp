/*
 * Opens files one after another by working out each file's kind and handing it to an object that
 * knows what opening that kind does. OpenFiles reads the type, KindOfDocument turns type and name
 * into a kind, and RunAction calls the matching method of the DocumentActions it was given.
 * Failures travel as integer statuses, whether an action returned or threw them, and reach the
 * user through OpenFiles. The shortcut list actions work through ShortcutWindows(), so what they
 * open depends on the hook installed at that moment.
 */
#include "ui/shell/open_files.h"

#include "core/error_alerts.h"
#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/services_alerts.h"
#include "engine/documents/mirror_document.h"
#include "engine/documents/old_shortcut_files.h"
#include "prefs/preferences_table.h"
#include "shortcuts/shortcut_collection_preferences.h"
#include "shortcuts/shortcut_collection_saved_data.h"
#include "system/alias.h"
#include "system/file_ref.h"
#include "system/local_files.h"
#include "system/text_utilities.h"
#include "ui/resume/resume_download_window.h"
#include "ui/shell/shortcut_windows_hook.h"

namespace {

// The first character lands in the top byte, so "LMrr" becomes 0x4C4D7272. The bound of 5 admits
// exactly four characters and the terminator; a literal of another length does not compile.
constexpr OSType Code(const char (&text)[5])
{
    return (OSType(uint8_t(text[0])) << 24) | (OSType(uint8_t(text[1])) << 16) | (OSType(uint8_t(text[2])) << 8) |
           OSType(uint8_t(text[3]));
}

// The text after the name's last dot, in lower case; "" without a dot.
std::string LowercaseExtension(const std::string& fileName)
{
    // A leading dot counts too: a file named just ".ludraMirror" yields "ludramirror", where
    // std::filesystem's extension() would yield nothing.
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos) return {};
    return LowercaseUTF8(fileName.substr(dot + 1));
}

class RunningProgramActions final : public DocumentActions {
public:
    int32_t OpenMirrorDocument(const std::filesystem::path& file, std::string& refusal) override
    {
        return open_mirror_document(file, &refusal);
    }
    int32_t RunShortcutFile(const std::filesystem::path& file) override { return run_shortcut_file(file); }
    int32_t OpenShortcutList(const std::filesystem::path& file) override
    {
        const Utilities::FileRef ref(file.string(), true);
        const ShortcutCollectionSavedDataPtr list = ShortcutCollectionSavedData::FromFile(ref);
        const ShortcutCollectionPreferencesPtr preferences = list ? list->GetPreferences() : nullptr;
        // The question is asked only for a list that was read and is marked as default. A list
        // that could not be read, one without the mark and a Cancel all fall through to opening
        // the file as an ordinary document.
        if (preferences && preferences->IsDefault() &&
            RunOKCancelAlert(LocalizedString("Do you want to use these shortcuts in your default Ludra shortcuts "
                                             "window?",
                                             "opening a default shortcut list"),
                             LocalizedString("If you make these your default shortcuts, you will be able to access "
                                             "them using the Shortcuts menu. Otherwise, they will open in a separate "
                                             "window.",
                                             "opening a default shortcut list"),
                             LocalizedString("OK", "button"), LocalizedString("Cancel", "button"), std::nullopt)) {
            DefaultShortcutsFile.Set(Utilities::Alias(ref));
            // The window is shown even when the reload fails; the failing status still goes back
            // to OpenFiles, which reports it.
            const int32_t status = ShortcutWindows().ReloadDefaultShortcuts();
            ShortcutWindows().ShowDefaultShortcutsWindow();
            return status;
        }
        ShortcutWindows().OpenShortcutListDocument(file);
        return 0;
    }
    int32_t OpenForeignShortcutList(const std::filesystem::path& file) override
    {
        // Another client's list always fails here, so it ends in a report.
        const ShortcutCollectionSavedDataPtr list =
            ShortcutCollectionSavedData::FromFile(Utilities::FileRef(file.string(), true));
        ShortcutWindows().OpenUntitledShortcutList(list);
        return 0;
    }
    // The leading :: picks the free function; without it the method would call itself without end.
    int32_t ResumePartialDownload(const std::filesystem::path& file) override { return ::ResumePartialDownload(file); }
};

int32_t RunAction(DocumentKind kind, const std::filesystem::path& file, DocumentActions& actions,
                  std::string& refusal)
{
    try {
        switch (kind) {
        case DocumentKind::MirrorDocument: return actions.OpenMirrorDocument(file, refusal);
        case DocumentKind::OldShortcutFile: return actions.RunShortcutFile(file);
        case DocumentKind::ShortcutList: return actions.OpenShortcutList(file);
        case DocumentKind::ForeignShortcutList: return actions.OpenForeignShortcutList(file);
        case DocumentKind::PartialDownload: return actions.ResumePartialDownload(file);
        case DocumentKind::Unrecognised: break;
        }
        return 0;
    } catch (...) {
        // Must run inside the handler, since it works from the exception being handled. Text an
        // action put into `refusal` before throwing is kept and shown with this status.
        return OSStatusFromCurrentException();
    }
}

}  // namespace

// The order matters when type and extension disagree. For "a.ludraMirror", type 'AURL' gives
// OldShortcutFile because it is tested before the extension, while 'LLSX' gives MirrorDocument
// because it is tested after. The extensions are spelled in lower case here because
// LowercaseExtension has already folded the name.
DocumentKind KindOfDocument(OSType fileType, const std::string& fileName)
{
    const std::string extension = LowercaseExtension(fileName);
    if (fileType == Code("LMrr")) return DocumentKind::MirrorDocument;
    if (fileType == Code("AURL")) return DocumentKind::OldShortcutFile;
    if (extension == "ludramirror") return DocumentKind::MirrorDocument;
    if (fileType == Code("LLSX")) return DocumentKind::ShortcutList;
    if (extension == "ludrashortcuts") return DocumentKind::ShortcutList;
    if (fileType == Code("ALST")) return DocumentKind::ForeignShortcutList;
    if (fileType == Code("Ltmp")) return DocumentKind::PartialDownload;
    if (fileType == Code("LLST")) return DocumentKind::ForeignShortcutList;
    return DocumentKind::Unrecognised;
}

DocumentActions& ProgramDocumentActions()
{
    static RunningProgramActions actions;
    return actions;
}

// True does not mean that everything opened: it also follows a reported failure, and an empty
// list. Given a mirror document, an unknown file and a second mirror document, the first stays
// open, the answer is false and the third is never looked at.
bool OpenFiles(const std::vector<std::filesystem::path>& files, DocumentActions& actions,
               const FailureAnswer& beforeReport)
{
    for (const std::filesystem::path& file : files) {
        OSType fileType = 0;
        OSType creator = 0;
        int32_t status = 0;
        try {
            status = getItemTypeAndCreator(Utilities::FileRef(file.string(), false), fileType, creator);
        } catch (...) {
            status = OSStatusFromCurrentException();
        }
        if (status != 0) {
            // The default argument is an empty std::function, and calling one throws, hence the
            // test.
            if (beforeReport) beforeReport(status, {});
            ReportError(status, nullptr);
            return true;
        }
        const DocumentKind kind = KindOfDocument(fileType, file.filename().string());
        if (kind == DocumentKind::Unrecognised) return false;
        // Fresh for each file, so one file's sentence cannot appear with another's failure.
        std::string refusal;
        status = RunAction(kind, file, actions, refusal);
        if (status != 0) {
            if (beforeReport) beforeReport(status, refusal);
            ReportError(status, refusal.empty() ? nullptr : refusal.c_str());
            return true;
        }
    }
    return true;
}
