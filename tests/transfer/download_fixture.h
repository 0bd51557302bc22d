// A download into a scratch folder, chunk by chunk, and what the decoded
// file ends up holding: its forks, type, creator and Finder flags.
#pragma once

#include "core/finder_info.h"
#include "core/transcript.h"
#include "support/headless_services.h"
#include "support/recording_download_services.h"
#include "support/test_home.h"
#include "system/fork.h"
#include "transfer/downloader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace transfer_test {

struct LocalFile {
    std::string name;
    std::string data;
    std::string rsrc;
    std::string type;
    std::string creator;
};

inline LocalFile ReadLocalFile(const Utilities::FileRef& file)
{
    LocalFile result;
    result.name = file.GetName();
    result.data = test_support::ReadFile(file.GetPath());
    result.rsrc = Utilities::ReadResourceFork(file);
    FinderInfoBytes info{};
    GetFileFinderInfo(file.GetPath(), info);
    result.type.assign(reinterpret_cast<const char*>(info.data()), 4);
    result.creator.assign(reinterpret_cast<const char*>(info.data() + 4), 4);
    return result;
}

// What the transcript window holds; Clear empties it.
inline std::string TranscriptText()
{
    const auto window = GetTranscriptWindow();
    return window ? test_support::TextWindowState(window)->text : std::string();
}

inline void ClearTranscript()
{
    if (const auto window = GetTranscriptWindow()) test_support::ClearTextWindow(window);
}

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mFolderPath = test_support::MakeScratchFolder();
        mFolder.emplace(mFolderPath.string(), false);
        mGlue = std::make_shared<test_support::RecordingDownloadGlue>();
        mTypes = std::make_shared<test_support::RecordingDownloadFileTypes>();
        mReload = std::make_shared<test_support::RecordingResumeWindowReload>();
        InstallDownloadGlue(mGlue);
        InstallResumeWindowReload(mReload);
        InstallDownloadFileTypes(mTypes);
    }
    void TearDown() override
    {
        InstallDownloadGlue(nullptr);
        InstallResumeWindowReload(nullptr);
        InstallDownloadFileTypes(nullptr);
    }

    void Begin(Downloader& d, const std::string& name, bool binary, bool replace = false,
               bool mayDiscardText = false)
    {
        d.begin_download(name.c_str(), nullptr, binary, mayDiscardText, replace, mFolder, 0, false, true);
    }

    // Feeds the stream in chunks of the given size; the last call carries
    // the last flag unless more is to follow. Returns the last result, or
    // the first error.
    OSErr Feed(Downloader& d, const std::string& stream, size_t chunk, FinishedFiles& finished,
               bool endsDownload = true)
    {
        OSErr result = 0;
        size_t at = 0;
        do {
            const size_t n = std::min(chunk, stream.size() - at);
            const bool last = endsDownload && at + n == stream.size();
            result = d.download(stream.data() + at, static_cast<int64_t>(n), 0, last, finished);
            at += n;
            if (result < 0) return result;
        } while (at < stream.size());
        return result;
    }

    // The whole download: begin, feed, finish normally; the finished files.
    FinishedFiles Download(const std::string& stream, size_t chunk, bool binary, OSErr* result = nullptr,
                           const std::string& name = "download.bin")
    {
        Downloader d;
        Begin(d, name, binary);
        FinishedFiles finished;
        const OSErr r = Feed(d, stream, chunk, finished);
        if (result) *result = r;
        d.finish_download(r < 0, r >= 0, finished);
        return finished;
    }

    std::filesystem::path mFolderPath;
    std::optional<Utilities::FileRef> mFolder;
    std::shared_ptr<test_support::RecordingDownloadGlue> mGlue;
    std::shared_ptr<test_support::RecordingResumeWindowReload> mReload;
    std::shared_ptr<test_support::RecordingDownloadFileTypes> mTypes;
};

}  // namespace transfer_test
