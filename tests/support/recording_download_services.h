// Recording stand-ins for what downloads ask of the file types and of the
// window glue (transfer/download_services.h): every call is kept in order,
// finished files go to the caller's list, and the file types answer as the
// test sets them. Install them with InstallDownloadGlue,
// InstallResumeWindowReload and InstallDownloadFileTypes.
#pragma once

#include "transfer/download_services.h"
#include "transfer/resume_window_services.h"

#include <map>
#include <string>
#include <vector>

namespace test_support {

class RecordingDownloadGlue : public DownloadGlue {
public:
    void SetFormat(TransferStatusUI*, short format) override { formats.push_back(format); }
    void PostProcess(const PostProcessRequest& request, FinishedFiles& finished) override
    {
        requests.push_back(request);
        finished.push_back(request.file);
    }
    void RefreshAllTransferWindowStates() override { ++refreshes; }

    std::vector<short> formats;
    std::vector<PostProcessRequest> requests;
    int refreshes = 0;
};

class RecordingResumeWindowReload : public ResumeWindowReload {
public:
    void ReloadResumeDownloadWindow() override { ++reloads; }
    int reloads = 0;
};

class RecordingDownloadFileTypes : public DownloadFileTypes {
public:
    bool AutoDecode(const std::string& typeIdentifier) override
    {
        const auto found = autoDecode.find(typeIdentifier);
        return found == autoDecode.end() || found->second;
    }
    std::optional<DownloadTypeChoice> TypeForFileName(const std::string& name) override
    {
        namesAsked.push_back(name);
        return typeForNames;
    }
    std::optional<Utilities::ApplicationRef> ApplicationForFile(const Utilities::FileRef&) override
    {
        return currentApplication;
    }

    std::map<std::string, bool> autoDecode;  // absent: on
    std::optional<DownloadTypeChoice> typeForNames;
    std::optional<Utilities::ApplicationRef> currentApplication;
    std::vector<std::string> namesAsked;
};

}  // namespace test_support
