// The spoken and played notifications of finished tasks: a sentence through
// speech-dispatcher, and a sound of the desktop's sound theme or of a file
// through libcanberra. Each call hands the work to the service and returns;
// main thread only.
#pragma once

#include <string>
#include <vector>

namespace platform {

enum class SoundResult {
    Played,    // handed to the sound service
    NotFound,  // no sound of that name, or no such sound file
    Failed,    // no sound service or device; see the error text
};

// Speaks the text; false with the reason when no speech service takes it.
bool SpeakText(const std::string& text, std::string& error);

// The freedesktop sound theme's sound of that name ("complete", "bell"...).
SoundResult PlayNamedSound(const std::string& name, std::string& error);
// The sound in the file at that path.
SoundResult PlaySoundFile(const std::string& path, std::string& error);

// The paths of the sound theme's files (".oga", ".ogg" and ".wav", by exact
// extension), the user's theme folder first; each folder's files by name.
std::vector<std::string> ThemeSoundFiles();

}  // namespace platform
