// What downloads ask of the libraries above transfer data, declared here so
// that the decoders call them plainly:
//
//   DownloadFileTypes  the file-type records: a type's AutoDecode setting,
//                      and the type of a file name with its application
//   DownloadGlue       the transfer window's glue and the engine: the status
//                      entry told of a format change, the hand-off of a
//                      finished file to post-processing, and the refresh of
//                      the windows' states (the Resume Download window has
//                      a service of its own, resume_window_services.h)
//
// The file types answer DownloadFileTypes themselves; the owner of the glue
// installs its object once at start-up, until then the quiet glue runs.
// Test programs install recording fakes through the same calls.
#pragma once

#include "system/application_ref.h"
#include "system/file_ref.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The window's transfer-status entry; opaque below the windows.
struct TransferStatusUI;

using FinishedFiles = std::vector<Utilities::FileRef>;

// What the completion step needs of a file type.
struct DownloadTypeChoice {
    std::string identifier;
    // The application the type opens its files with, when it names one.
    std::optional<Utilities::ApplicationRef> application;
    // The application has no information dictionary (a classic application).
    bool classicApplication = false;
    // The type's first four-character file type; 0 when it has none.
    uint32_t firstFileType = 0;
};

class DownloadFileTypes {
public:
    virtual ~DownloadFileTypes() = default;
    // The AutoDecode setting of the type with this identifier.
    virtual bool AutoDecode(const std::string& typeIdentifier) = 0;
    // The type of a file name among the types conforming to "public.data".
    virtual std::optional<DownloadTypeChoice> TypeForFileName(const std::string& name) = 0;
    // The application the system would now use to open the file.
    virtual std::optional<Utilities::ApplicationRef> ApplicationForFile(const Utilities::FileRef& file) = 0;
};

// One finished file handed to post-processing.
struct PostProcessRequest {
    Utilities::FileRef file;
    std::optional<std::string> name;  // the download's own name, for the text and binary paths
    bool decode = false;
    // Open the file after the download. Always false for a file that could
    // run as a program: a download is never handed to a launcher unasked.
    bool postFlag = false;
};

class DownloadGlue {
public:
    virtual ~DownloadGlue() = default;
    virtual void SetFormat(TransferStatusUI* status, short format) = 0;
    virtual void PostProcess(const PostProcessRequest& request, FinishedFiles& finished) = 0;
    virtual void RefreshAllTransferWindowStates() = 0;
};

// nullptr restores the defaults: the file types' own answers; formats and
// refreshes go nowhere, and a finished file is added to the list of
// finished files.
void InstallDownloadFileTypes(std::shared_ptr<DownloadFileTypes> types);
void InstallDownloadGlue(std::shared_ptr<DownloadGlue> glue);

DownloadFileTypes& CurrentDownloadFileTypes();
DownloadGlue& CurrentDownloadGlue();
