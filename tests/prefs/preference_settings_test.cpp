// A program that links the preferences without any window reads the user's
// settings, not the compiled defaults, once it installs the preferences'
// readers.
#include "prefs/preference_settings.h"

#include "core/error_alerts_settings.h"
#include "core/text_encoding_settings.h"
#include "core/transcript_settings.h"
#include "prefs/preferences_table.h"
#include "system/number_text_settings.h"
#include "system/transfer_names_settings.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Pairs each preference with the function through which lower libraries read it, changes the
// preference and expects the function to follow.
TEST(PreferenceSettings, EveryLowerLibraryReaderAnswersWithThePreference)
{
    // Installation comes before the first reader is called, since the readers are expected to
    // answer from the preferences from here on.
    InstallPreferenceSettings();
    const struct {
        const char* name;
        Preference<bool>& preference;
        std::function<bool()> reader;
    } flags[] = {
        {"TranscriptInDebugLog", TranscriptInDebugLog, Utilities::TranscriptInDebugLogSetting},
        {"TranscriptVisible", TranscriptVisible, Utilities::TranscriptVisibleSetting},
        {"KilobyteIs1024Bytes", KilobyteIs1024Bytes, Utilities::KilobyteIs1024BytesSetting},
        {"StripTrailingSpacesOnUpload", StripTrailingSpacesOnUpload, Utilities::StripTrailingSpacesOnUploadSetting},
        {"EncodedNames", EncodedNames, Utilities::EncodedNamesSetting},
        {"UseFTPSTOUCommand", UseFTPSTOUCommand, Utilities::UseFTPSTOUCommandSetting},
    };
    for (const auto& flag : flags) {
        // All rows share one expectation, so the name is what tells a failure in one row from a
        // failure in another.
        SCOPED_TRACE(flag.name);
        const bool original = flag.preference.Get();
        // Two opposite values catch a reader with a fixed answer, whatever the preference held at
        // the start. Ending with the original value puts the flag back as it was.
        for (bool value : {!original, original}) {
            flag.preference.Set(value);
            EXPECT_EQ(flag.reader(), value);
        }
    }

    NotifySound.Set("Glass");
    EXPECT_EQ(Utilities::NotifySoundSetting(), "Glass");
    PreferredEncoding.Set(0x08000100);
    // This reader returns a wrapper, so the number is compared through value().
    EXPECT_EQ(Utilities::CurrentPreferredEncoding().value(), 0x08000100u);
    PreferredNormalizationForm.Set(0);
    EXPECT_EQ(Utilities::CurrentNormalizationForm(), 0u);
}

}  // namespace
