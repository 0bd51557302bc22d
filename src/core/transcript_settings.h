// The two preferences the transcript reads at each use: whether its lines
// are copied to the system log ("TranscriptInDebugLog", on by default) and
// whether its window is shown when it is made ("TranscriptVisible", off by
// default). The preferences library lives above this one, so the code that
// links both installs readers of the real preferences here; until then the
// compiled defaults apply.
#pragma once

namespace Utilities {

using TranscriptSettingReader = bool (*)();

// Either reader may be null, which restores that setting's default.
void InstallTranscriptSettings(TranscriptSettingReader inDebugLog, TranscriptSettingReader visible);

bool TranscriptInDebugLogSetting();
bool TranscriptVisibleSetting();

inline constexpr bool kDefaultTranscriptInDebugLog = true;
inline constexpr bool kDefaultTranscriptVisible = false;

}  // namespace Utilities
