#include "app/engine_start.h"

#include "engine/connect/challenge_prompt.h"
#include "engine/files/download_status.h"
#include "engine/window/poll_step.h"
#include "engine/window/transfer_window.h"
#include "transfer/resume_records.h"

#include <QGuiApplication>

namespace app {

void StartEngine()
{
    AllocateTransferWindows();
    LoadResumeRecords();
    InstallWindowChallengePrompt();
    InstallEngineDownloadGlue();
}

void FollowApplicationActivation(QGuiApplication& application)
{
    QObject::connect(&application, &QGuiApplication::applicationStateChanged, &application,
                     [](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive) transfer_windows_application_became_active();
                     });
}

}  // namespace app
