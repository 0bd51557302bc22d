/*
 * Checks that a sound that cannot be found is reported apart from one that fails to play, and that
 * the listing of theme sounds keeps to its filter and order. The listing test points XDG_DATA_HOME
 * at a folder of its own for the time of one call.
 */
#include "platform/notification_sound.h"

#include "support/test_home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <string>

namespace {

using platform::SoundResult;

TEST(NotificationSound, SoundsThatDoNotExistAreToldFromAMissingService)
{
    std::string error;
    EXPECT_EQ(platform::PlaySoundFile("/nonexistent/sound.oga", error), SoundResult::NotFound);
    EXPECT_EQ(platform::PlaySoundFile("", error), SoundResult::NotFound);
    EXPECT_EQ(platform::PlayNamedSound("", error), SoundResult::NotFound);
    EXPECT_EQ(platform::PlayNamedSound("ludra-no-such-sound", error), SoundResult::NotFound);
    // Joined to the theme's folder as it stands, this name would lead back to the existing
    // "complete" sound, so it must be refused for its form.
    EXPECT_EQ(platform::PlayNamedSound("../stereo/complete", error), SoundResult::NotFound);
    // The theme has "complete": it plays, or fails for want of a sound
    // device or server, but is found.
    error.clear();
    const SoundResult complete = platform::PlayNamedSound("complete", error);
    EXPECT_NE(complete, SoundResult::NotFound) << error << " (apt-get install sound-theme-freedesktop)";
    // The error was cleared before the call, so text left by the earlier failures cannot meet this
    // check.
    EXPECT_TRUE(complete == SoundResult::Played || !error.empty());
}

// The theme's files are listed by exact extension, the user's folder first.
TEST(NotificationSound, ThemeFilesAreListedByExactExtension)
{
    // Copied into a string, because the pointer from getenv() may not outlive the setenv() below.
    const std::string saved = std::getenv("XDG_DATA_HOME") != nullptr ? std::getenv("XDG_DATA_HOME") : "";
    const std::filesystem::path home = test_support::MakeScratchFolder("theme");
    const std::filesystem::path stereo = home / "sounds" / "freedesktop" / "stereo";
    // Three names should be listed. The others have an upper-case extension, a foreign one, or
    // nothing before the dot.
    for (const char* name : {"bell.oga", "chime.wav", "drip.ogg", "loud.OGA", "notes.txt", ".oga"}) {
        test_support::WriteFile(stereo / name, "x");
    }
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    // The variable is put back right after this call, before an assertion can leave the test.
    const std::vector<std::string> files = platform::ThemeSoundFiles();
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    // Sounds installed on the machine may follow the user's, so the total is only bounded from
    // below.
    ASSERT_GE(files.size(), 3u);
    EXPECT_EQ(files[0], (stereo / "bell.oga").string());
    EXPECT_EQ(files[1], (stereo / "chime.wav").string());
    EXPECT_EQ(files[2], (stereo / "drip.ogg").string());
    for (const std::string& file : files) {
        EXPECT_EQ(file.find("loud.OGA"), std::string::npos);
        EXPECT_EQ(file.find("notes.txt"), std::string::npos);
        EXPECT_NE(file, (stereo / ".oga").string());
    }
}

}  // namespace
