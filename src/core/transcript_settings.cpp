#include "core/transcript_settings.h"

#include <atomic>

namespace Utilities {

namespace {

std::atomic<TranscriptSettingReader> gInDebugLog{nullptr};
std::atomic<TranscriptSettingReader> gVisible{nullptr};

}  // namespace

void InstallTranscriptSettings(TranscriptSettingReader inDebugLog, TranscriptSettingReader visible)
{
    gInDebugLog.store(inDebugLog);
    gVisible.store(visible);
}

bool TranscriptInDebugLogSetting()
{
    TranscriptSettingReader reader = gInDebugLog.load();
    return reader ? reader() : kDefaultTranscriptInDebugLog;
}

bool TranscriptVisibleSetting()
{
    TranscriptSettingReader reader = gVisible.load();
    return reader ? reader() : kDefaultTranscriptVisible;
}

}  // namespace Utilities
