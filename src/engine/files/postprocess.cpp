#include "engine/files/postprocess.h"
#include "engine/files/name_file_types.h"

#include "core/error_alerts.h"
#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/transcript_text.h"
#include "core/user_action.h"
#include "engine/window/refresh_windows.h"
#include "prefs/preferences_table.h"
#include "system/applications_processes.h"

#include <boost/format.hpp>

#include <memory>

namespace {

constexpr size_t kAlertLimit = 255;

std::optional<Utilities::ApplicationRef> ApplicationToOpen(const std::string& typeName)
{
    if (TransferActionOfName(typeName) != AbstractType::transferAction_SaveAndOpen) return std::nullopt;
    const std::optional<DownloadTypeChoice> type = CurrentDownloadFileTypes().TypeForFileName(typeName);
    if (!type) return std::nullopt;
    return type->application;
}

void ReportOpenFailure(const std::string& file, const Utilities::ApplicationRef& application, int32_t error)
{
    boost::format text(LocalizedString("The file \"%1%\" could not be opened with the application \"%2%\".  ",
                                       "Opening a downloaded file failed; %1% = file, %2% = application"));
    text.exceptions(boost::io::no_error_bits);
    text % file % application.GetName();
    char reason[kAlertLimit + 1] = {};
    GetOSStatusErrorText(error, nullptr, reason, sizeof reason);
    std::string message = text.str() + reason;
    message.resize(Utilities::UTF8SafeCutLength(message, kAlertLimit));
    ReportError(0, message.c_str());
}

// Where the decoders hand their finished files, and where a changed resume
// record refreshes every open window's controls. The engine gives the
// decoders no status entry, so a format change has nobody to tell.
class EngineDownloadGlue final : public DownloadGlue {
public:
    void SetFormat(TransferStatusUI*, short) override {}
    void PostProcess(const PostProcessRequest& request, FinishedFiles& finished) override
    {
        report_postprocess_error(request.file, request.name, request.decode, request.postFlag, finished);
    }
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
        if (const std::optional<Utilities::ApplicationRef> application = ApplicationToOpen(display.value_or(name))) {
            const int32_t error = Utilities::openFileWithApp64(*application, false, nullptr, file);
            if (error != 0) ReportOpenFailure(name, *application, error);
        }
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
