/*
 * Answers which encoding and normalization form apply by asking the settings object held in one
 * shared slot, afresh at each call.
 */
#include "core/text_encoding_settings.h"

#include "core/service_slot.h"

namespace Utilities {

namespace {

class DefaultTextEncodingSettings final : public TextEncodingSettings {
public:
    unsigned int PreferredEncoding() override { return kDefaultPreferredEncoding; }
    unsigned int PreferredNormalizationForm() override { return kDefaultNormalizationForm; }
};

ServiceSlot<TextEncodingSettings>& Slot()
{
    return StaticServiceSlot<TextEncodingSettings, DefaultTextEncodingSettings>();
}

}  // namespace

void InstallTextEncodingSettings(std::shared_ptr<TextEncodingSettings> settings)
{
    Slot().Install(std::move(settings));
}

TextEncoding CurrentPreferredEncoding()
{
    return TextEncoding(Slot().Get()->PreferredEncoding());
}

unsigned int CurrentNormalizationForm()
{
    // The number goes out unchecked; CurrentForm in transcoding.cpp takes any value but 0, 1 and 3
    // as form C.
    return Slot().Get()->PreferredNormalizationForm();
}

}  // namespace Utilities
