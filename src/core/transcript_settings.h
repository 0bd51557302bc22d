// The two preferences the transcript reads at each use: whether its lines
// are copied to the system log ("TranscriptInDebugLog", on by default) and
// whether its window is shown when it is made ("TranscriptVisible", off by
// default). The preferences library lives above this one and installs its
// reader of the real preferences at start-up (core/service_slot.h); until
// then the compiled defaults apply.
#pragma once

#include <memory>

namespace Utilities {

class TranscriptSettings {
public:
    virtual ~TranscriptSettings() = default;
    virtual bool TranscriptInDebugLog() = 0;
    virtual bool TranscriptVisible() = 0;
};

// nullptr restores the defaults.
void InstallTranscriptSettings(std::shared_ptr<TranscriptSettings> settings);

bool TranscriptInDebugLogSetting();
bool TranscriptVisibleSetting();

inline constexpr bool kDefaultTranscriptInDebugLog = true;
inline constexpr bool kDefaultTranscriptVisible = false;

}  // namespace Utilities
