// The step that both the window's Resume and the opening of a partial file
// share: the engine's resume command for a record, which finds or opens a
// transfer window at the file's folder and continues the download there.
#pragma once

#include "transfer/resume_records.h"

#include <filesystem>

// Gives the command for the record, continuing into `partial`. Throws
// OSError with the engine's code when the command is refused or cannot start.
void StartResumeCommand(const RestartInfo& record, const std::filesystem::path& partial);
