// The core and system libraries read these preferences through readers that
// the code linking the preferences library installs; this library links
// both, so start-up installs them. The readers ask the preferences only
// when they are called, after start-up has loaded them.
#include "ui/preference_readers.h"

#include "core/error_alerts_settings.h"
#include "core/transcript_settings.h"
#include "prefs/preferences_table.h"
#include "system/number_text_settings.h"
#include "system/transfer_names_settings.h"

void InstallPreferenceReaders()
{
    Utilities::InstallTranscriptSettings([] { return TranscriptInDebugLog.Get(); },
                                         [] { return TranscriptVisible.Get(); });
    Utilities::InstallErrorAlertSettings([] { return NotifySound.Get(); });
    Utilities::InstallTransferNameSettings([] { return StripTrailingSpacesOnUpload.Get(); },
                                           [] { return EncodedNames.Get(); },
                                           [] { return UseFTPSTOUCommand.Get(); });
    Utilities::InstallNumberTextSettings([] { return KilobyteIs1024Bytes.Get(); });
}
