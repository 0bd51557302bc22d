/*
 * Connects the rest of the program to the one window controller and resumes a partial file that
 * was opened directly. The opening path checks the file, finds its record, and then either brings
 * the running transfer forward or starts the resume command. Failures on that path are thrown and
 * turned into a status at its end.
 */
#include "ui/resume/resume_download_window.h"

#include "core/domain_error.h"
#include "core/error.h"
#include "core/exception_logging.h"
#include "core/throw_with_backtrace.h"
#include "system/file_ref.h"
#include "transfer/resume_records.h"
#include "transfer/resume_window_services.h"
#include "ui/resume/download_window_forward.h"
#include "ui/resume/resume_command.h"
#include "ui/resume/resume_download_window_controller.h"

#include <algorithm>
#include <memory>
#include <system_error>

namespace {

class WindowReload final : public ResumeWindowReload {
public:
    // The leading :: is needed: without it the name would find this method and call itself without
    // end.
    void ReloadResumeDownloadWindow() override { ::ReloadResumeDownloadWindow(); }
};

[[noreturn]] void Throw(DomainError error)
{
    ThrowWithBacktrace(NumericErrorFromDomainError(error));
}

}  // namespace

void ReloadResumeDownloadWindow()
{
    ResumeDownloadWindowController::sharedResumeDownloadWindowController().reload();
}

void ShowResumeDownloadWindow()
{
    ResumeDownloadWindowController& window = ResumeDownloadWindowController::sharedResumeDownloadWindowController();
    window.show();
    window.raise();
    window.activateWindow();
}

bool HasResumableDownloads()
{
    const auto& records = ResumeRecords();
    // A list holding nothing but hidden records or records in use counts as having nothing to
    // resume.
    return std::any_of(records.begin(), records.end(),
                       [](const RestartInfoPtr& record) { return record->in_use == 0 && record->hidden == 0; });
}

int32_t ResumePartialDownload(const std::filesystem::path& file)
{
    try {
        std::error_code error;
        const bool exists = std::filesystem::exists(file, error);
        // A missing file is no error here and is reported below with its own code; another
        // failure, such as a folder that may not be searched, is thrown with the system's error
        // number.
        if (error && error != std::errc::no_such_file_or_directory) ThrowWithBacktrace(OSError(-50, error.value(), file.string()));
        if (!exists) Throw(kDomainErrorPartialFileMissing);
        // The hidden flag is not looked at, so a record removed from the window's list can still
        // be resumed this way.
        const RestartInfoPtr record = FindResumeRecord(Utilities::FileRef(file.string(), false));
        if (!record) Throw(kDomainErrorNoResumeRecord);
        if (record->in_use != 0) {
            // Its download runs now: show where, rather than start a second one.
            BringTransferWindowWithIDToFront(record->window_id);
            return 0;
        }
        StartResumeCommand(*record, file);
        return 0;
    } catch (...) {
        return OSStatusFromCurrentException();
    }
}

void InstallResumeDownloadWindow()
{
    InstallResumeWindowReload(std::make_shared<WindowReload>());
}
