/*
 * Finishes a downloaded file for the decoders: it may open the file with an application and then
 * adds it to the list of finished files. The installed glue object receives the decoders' calls
 * and passes each one to a free function of the engine. Opening comes before decoding when both
 * are asked for. A file whose own name cannot be read is logged and left out of the list.
 */
#include "engine/files/postprocess.h"
#include "engine/files/download_status.h"

#include "core/error_alerts.h"
#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/transcript_text.h"
#include "core/user_action.h"
#include "engine/window/refresh_windows.h"
#include "prefs/preferences_table.h"
#include "system/applications_processes.h"
#include "types/type_name_queries.h"

#include <boost/format.hpp>

#include <memory>

namespace {

// Longest alert text in bytes, without the closing zero; the reason buffer has one byte more for
// it.
constexpr size_t kAlertLimit = 255;

// The application of a type that opens its files after a download; a
// failed lookup is logged and opens nothing (the file is still listed).
std::optional<Utilities::ApplicationRef> ApplicationToOpen(const std::string& typeName)
{
    try {
        return OpenApplicationForFileName(typeName);
    } catch (...) {
        LogCurrentException();
        return std::nullopt;
    }
}

void ReportOpenFailure(const std::string& file, const Utilities::ApplicationRef& application, int32_t error)
{
    boost::format text(LocalizedString("The file \"%1%\" could not be opened with the application \"%2%\".  ",
                                       "Opening a downloaded file failed; %1% = file, %2% = application"));
    // With the error bits off, a translated text that has too few or too many placeholders gives
    // an imperfect message instead of an exception.
    text.exceptions(boost::io::no_error_bits);
    text % file % application.GetName();
    // Zeroed first, so the reason reads as an empty string if no text is written for the error.
    char reason[kAlertLimit + 1] = {};
    GetOSStatusErrorText(error, nullptr, reason, sizeof reason);
    std::string message = text.str() + reason;
    // The whole message is cut, so a long file name can push the reason out of the alert.
    message.resize(Utilities::UTF8SafeCutLength(message, kAlertLimit));
    ReportError(0, message.c_str());
}

// Where the decoders tell the window's status entry the download's format,
// hand their finished files, and where a changed resume record refreshes
// every open window's controls.
class EngineDownloadGlue final : public DownloadGlue {
public:
    void SetFormat(TransferStatusUI* status, short format) override { SetDownloadStatusFormat(status, format); }
    void PostProcess(const PostProcessRequest& request, FinishedFiles& finished) override
    {
        // The request's postFlag becomes the open argument.
        report_postprocess_error(request.file, request.name, request.decode, request.postFlag, finished);
    }
    // The leading :: picks the free function; without it this method would call itself without
    // end.
    void RefreshAllTransferWindowStates() override { ::RefreshAllTransferWindowStates(); }
};

}  // namespace

void report_postprocess_error(const Utilities::FileRef& file, const std::optional<std::string>& display,
                              bool decode, bool open, FinishedFiles& finished)
{
    const bool decoding = decode && DecodingEnabled.Get();
    std::string name;
    try {
        name = file.GetName();
    } catch (...) {
        LogCurrentException();
        return;
    }
    if (open) {
        // The display name, when given, only picks the application; the file opened and the name
        // in the alert are the file's own.
        if (const std::optional<Utilities::ApplicationRef> application = ApplicationToOpen(display.value_or(name))) {
            const int32_t error = Utilities::openFileWithApp64(*application, false, nullptr, file);
            if (error != 0) ReportOpenFailure(name, *application, error);
        }
        // Reached whether the file opened, failed to open or had no application, so the file is
        // listed in each case.
        finished.push_back(file);
        return;
    }
    if (decoding) {
        boost::format action(LocalizedString("The file \"%1%\" could not be decoded",
                                             "Decoding a downloaded file failed; %1% = file"));
        action.exceptions(boost::io::no_error_bits);
        action % name;
        ScopedUserAction userAction(action.str());
        try {
            finished.push_back(file);
        } catch (...) {
            ReportCurrentException();
            finished.push_back(file);
        }
        return;
    }
    finished.push_back(file);
}

void InstallEngineDownloadGlue()
{
    InstallDownloadGlue(std::make_shared<EngineDownloadGlue>());
}
