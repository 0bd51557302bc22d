#include "prefs/preference_settings.h"

#include "core/error_alerts_settings.h"
#include "core/text_encoding_settings.h"
#include "core/transcript_settings.h"
#include "prefs/preferences_table.h"
#include "system/number_text_settings.h"
#include "system/transfer_names_settings.h"

#include <memory>

namespace {

// One reader for all: each answer is the preference's value when asked, so
// it follows changes and the loading of the preferences.
class PreferenceSettings final : public Utilities::TranscriptSettings,
                                 public Utilities::ErrorAlertSettings,
                                 public Utilities::TextEncodingSettings,
                                 public Utilities::NumberTextSettings,
                                 public Utilities::TransferNameSettings {
public:
    bool TranscriptInDebugLog() override { return ::TranscriptInDebugLog.Get(); }
    bool TranscriptVisible() override { return ::TranscriptVisible.Get(); }
    std::string NotifySound() override { return ::NotifySound.Get(); }
    unsigned int PreferredEncoding() override { return ::PreferredEncoding.Get(); }
    unsigned int PreferredNormalizationForm() override { return ::PreferredNormalizationForm.Get(); }
    bool KilobyteIs1024Bytes() override { return ::KilobyteIs1024Bytes.Get(); }
    bool StripTrailingSpacesOnUpload() override { return ::StripTrailingSpacesOnUpload.Get(); }
    bool EncodedNames() override { return ::EncodedNames.Get(); }
    bool UseFTPSTOUCommand() override { return ::UseFTPSTOUCommand.Get(); }
};

}  // namespace

void InstallPreferenceSettings()
{
    const auto settings = std::make_shared<PreferenceSettings>();
    Utilities::InstallTranscriptSettings(settings);
    Utilities::InstallErrorAlertSettings(settings);
    Utilities::InstallTextEncodingSettings(settings);
    Utilities::InstallNumberTextSettings(settings);
    Utilities::InstallTransferNameSettings(settings);
}
