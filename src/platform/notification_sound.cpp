#include "platform/notification_sound.h"

#include <canberra.h>
#include <libspeechd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <vector>
#include <sys/stat.h>

namespace platform {

namespace {

// One connection for the whole run, opened on first use and again after a
// failure: speech-dispatcher drops what a closing client has queued, so the
// sentence would be cut off by closing at once.
SPDConnection*& SpeechConnection()
{
    static SPDConnection* connection = nullptr;
    return connection;
}

// One context for the whole run: sounds play on after ca_context_play
// returns, as long as the context lives.
ca_context* SoundContext(std::string& error)
{
    static ca_context* context = nullptr;
    if (context != nullptr) return context;
    ca_context* made = nullptr;
    if (const int status = ca_context_create(&made); status != CA_SUCCESS) {
        error = ca_strerror(status);
        return nullptr;
    }
    ca_context_change_props(made, CA_PROP_APPLICATION_NAME, "Ludra", CA_PROP_APPLICATION_ID, "com.ludralabs.Ludra",
                            nullptr);
    context = made;
    return context;
}

// The folders of the freedesktop sound theme, in the desktop's search
// order: the user's data folder, then the system's.
std::vector<std::string> ThemeFolders()
{
    std::vector<std::string> folders;
    if (const char* home = std::getenv("XDG_DATA_HOME"); home != nullptr && home[0] != '\0') {
        folders.emplace_back(home);
    } else if (const char* user = std::getenv("HOME"); user != nullptr) {
        folders.push_back(std::string(user) + "/.local/share");
    }
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs != nullptr && dirs[0] != '\0' ? dirs : "/usr/local/share:/usr/share";
    for (size_t start = 0; start <= list.size();) {
        const size_t end = std::min(list.find(':', start), list.size());
        if (end > start) folders.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    for (std::string& folder : folders) folder += "/sounds/freedesktop/stereo";
    return folders;
}

constexpr const char* kThemeExtensions[] = {".oga", ".ogg", ".wav"};

// Whether the freedesktop sound theme has the sound, looked up where the
// desktop keeps themes. libcanberra answers "not found" also when it cannot
// open a sound device, so a missing sound is told apart here.
bool ThemeHasSound(const std::string& name)
{
    if (name.find('/') != std::string::npos || name == "." || name == "..") return false;
    for (const std::string& folder : ThemeFolders()) {
        for (const char* extension : kThemeExtensions) {
            struct stat status {};
            const std::string path = folder + "/" + name + extension;
            if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) return true;
        }
    }
    return false;
}

// The sound was found: any refusal now is the service's or the device's.
SoundResult ResultOf(int status, std::string& error)
{
    if (status == CA_SUCCESS) return SoundResult::Played;
    error = ca_strerror(status);
    return SoundResult::Failed;
}

}  // namespace

bool SpeakText(const std::string& text, std::string& error)
{
    SPDConnection*& connection = SpeechConnection();
    if (connection == nullptr) {
        char* reason = nullptr;
        connection = spd_open2("ludra", "notifications", nullptr, SPD_MODE_SINGLE, nullptr, 1, &reason);
        if (connection == nullptr) {
            error = reason != nullptr ? reason : "speech-dispatcher is not available";
            std::free(reason);
            return false;
        }
    }
    if (spd_say(connection, SPD_MESSAGE, text.c_str()) < 0) {
        spd_close(connection);
        connection = nullptr;
        error = "speech-dispatcher refused the text";
        return false;
    }
    return true;
}

SoundResult PlayNamedSound(const std::string& name, std::string& error)
{
    if (name.empty() || !ThemeHasSound(name)) {
        error = "no such sound in the sound theme";
        return SoundResult::NotFound;
    }
    ca_context* context = SoundContext(error);
    if (context == nullptr) return SoundResult::Failed;
    return ResultOf(ca_context_play(context, 0, CA_PROP_EVENT_ID, name.c_str(), nullptr), error);
}

SoundResult PlaySoundFile(const std::string& path, std::string& error)
{
    // Told apart from a missing sound service before the service is asked.
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        error = "no such sound file";
        return SoundResult::NotFound;
    }
    ca_context* context = SoundContext(error);
    if (context == nullptr) return SoundResult::Failed;
    return ResultOf(ca_context_play(context, 0, CA_PROP_MEDIA_FILENAME, path.c_str(), CA_PROP_CANBERRA_CACHE_CONTROL,
                                    "never", nullptr),
                    error);
}

std::vector<std::string> ThemeSoundFiles()
{
    std::vector<std::string> files;
    for (const std::string& folder : ThemeFolders()) {
        std::error_code error;
        std::vector<std::string> names;
        for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
             entry.increment(error)) {
            const std::string name = entry->path().filename().string();
            const bool sound = std::any_of(std::begin(kThemeExtensions), std::end(kThemeExtensions), [&](const char* ext) {
                const std::string extension(ext);
                return name.size() > extension.size() &&
                       name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
            });
            if (sound && entry->is_regular_file(error)) names.push_back(entry->path().string());
        }
        std::sort(names.begin(), names.end());
        files.insert(files.end(), names.begin(), names.end());
    }
    return files;
}

}  // namespace platform
