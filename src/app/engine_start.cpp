/*
 * Calls the engine's set-up steps in sequence; an exception from one reaches the caller and skips
 * the rest.
 */
#include "app/engine_start.h"

#include "engine/connect/challenge_prompt.h"
#include "engine/files/download_status.h"
#include "engine/window/transfer_window.h"
#include "transfer/resume_records.h"

namespace app {

void StartEngine()
{
    AllocateTransferWindows();
    LoadResumeRecords();
    InstallWindowChallengePrompt();
    InstallEngineDownloadGlue();
}

}  // namespace app
