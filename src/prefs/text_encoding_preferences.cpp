#include "prefs/text_encoding_preferences.h"

#include "prefs/resource_storage.h"
#include "prefs/user_defaults_storage.h"

#include "core/text_encoding.h"
#include "core/text_encoding_settings.h"

#include "platform/user_defaults.h"

using namespace boost::placeholders;

namespace {

constexpr uint32_t kLegacyDefaultsType = 0x44505246;  // 'DPRF'

}  // namespace

Preference<unsigned int> PreferredEncoding(
    CoreFoundationPreferenceStorage<unsigned int>("PreferredEncoding", platform::kApplicationDomain, true),
    ResourcePreferenceStorage<unsigned int>(kLegacyDefaultsType, 110, 0, false),
    ConstantDefaultPreferenceStorage<unsigned int>(Utilities::kDefaultPreferredEncoding),
    boost::bind(Utilities::IsAvailableTextEncoding, _1), false);

Preference<unsigned int> PreferredNormalizationForm(
    CoreFoundationPreferenceStorage<unsigned int>("PreferredNormalizationForm", platform::kApplicationDomain, true),
    ConstantDefaultPreferenceStorage<unsigned int>(Utilities::kDefaultNormalizationForm),
    boost::bind(IsOneOf<unsigned int>, _1, 2u, 0u), false);

namespace {

// The conversions in the core library read the two preferences through
// these; installed right after the preferences are built.
const bool gTextEncodingSettingsInstalled = [] {
    Utilities::InstallTextEncodingSettings([] { return PreferredEncoding.Get(); },
                                           [] { return PreferredNormalizationForm.Get(); });
    return true;
}();

}  // namespace
