// The ways into the Resume Download window from the rest of the program:
// the reload the resume records and the engine ask for, the application's
// menu item that shows the window (enabled while something can be resumed),
// and the opening of a partial download file, which resumes it. Main thread.
#pragma once

#include <cstdint>
#include <filesystem>

// Reads the window's rows again (making the window, not shown, on first use).
void ReloadResumeDownloadWindow();
void ShowResumeDownloadWindow();
// A record that is neither in use nor hidden exists.
bool HasResumableDownloads();

// Resumes the download of an opened partial file: -21025 when the file is
// not there, -21023 when no record names it; for a record in use, brings
// its transfer window forward and answers 0; otherwise the engine's status
// of the resume command (0 once it was started or queued).
int32_t ResumePartialDownload(const std::filesystem::path& file);

// Start-up: the resume records' reloads reach this window from now on.
void InstallResumeDownloadWindow();
