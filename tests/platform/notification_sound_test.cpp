#include "platform/notification_sound.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(platform::PlayNamedSound("../stereo/complete", error), SoundResult::NotFound);
    // The theme has "complete": it plays, or fails for want of a sound
    // device or server, but is found.
    error.clear();
    const SoundResult complete = platform::PlayNamedSound("complete", error);
    EXPECT_NE(complete, SoundResult::NotFound) << error << " (apt-get install sound-theme-freedesktop)";
    EXPECT_TRUE(complete == SoundResult::Played || !error.empty());
}

}  // namespace
