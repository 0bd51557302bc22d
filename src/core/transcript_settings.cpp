/*
 * Sends both questions to the settings object that one shared slot holds, asking afresh on each
 * call, so a newly installed reader counts from the next question on.
 */
#include "core/transcript_settings.h"

#include "core/service_slot.h"

namespace Utilities {

namespace {

// Answers while no reader is installed, so the functions below need no null test.
class DefaultTranscriptSettings final : public TranscriptSettings {
public:
    bool TranscriptInDebugLog() override { return kDefaultTranscriptInDebugLog; }
    bool TranscriptVisible() override { return kDefaultTranscriptVisible; }
};

ServiceSlot<TranscriptSettings>& Slot()
{
    return StaticServiceSlot<TranscriptSettings, DefaultTranscriptSettings>();
}

}  // namespace

void InstallTranscriptSettings(std::shared_ptr<TranscriptSettings> settings)
{
    Slot().Install(std::move(settings));
}

bool TranscriptInDebugLogSetting()
{
    return Slot().Get()->TranscriptInDebugLog();
}

bool TranscriptVisibleSetting()
{
    return Slot().Get()->TranscriptVisible();
}

}  // namespace Utilities
