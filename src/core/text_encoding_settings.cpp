#include "core/text_encoding_settings.h"

#include <atomic>

namespace Utilities {

namespace {

// Constant-initialised, so a conversion made during static initialisation,
// before the preferences library installs its readers, sees the defaults.
constinit std::atomic<TextEncodingSettingReader> gEncodingReader{nullptr};
constinit std::atomic<TextEncodingSettingReader> gFormReader{nullptr};

}  // namespace

void InstallTextEncodingSettings(TextEncodingSettingReader preferredEncoding,
                                 TextEncodingSettingReader normalizationForm)
{
    gEncodingReader.store(preferredEncoding);
    gFormReader.store(normalizationForm);
}

TextEncoding CurrentPreferredEncoding()
{
    TextEncodingSettingReader reader = gEncodingReader.load();
    return TextEncoding(reader != nullptr ? reader() : kDefaultPreferredEncoding);
}

unsigned int CurrentNormalizationForm()
{
    TextEncodingSettingReader reader = gFormReader.load();
    return reader != nullptr ? reader() : kDefaultNormalizationForm;
}

}  // namespace Utilities
