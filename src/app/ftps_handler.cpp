#include "app/ftps_handler.h"

#include "prefs/preference.h"
#include "prefs/preference_validators.h"
#include "prefs/user_defaults_storage.h"

#include "platform/user_defaults.h"
#include "system/application_lookup.h"

namespace {

// Whether the program has already taken "ftps" addresses along with "ftp"
// ones. Built on first use, so it registers after the table's preferences.
Preference<bool>& UpdatedFTPSHelper()
{
    static Preference<bool> preference(
        UserDefaultsPreferenceStorage<bool>("UpdatedFTPSHelper", platform::kApplicationDomain, true),
        ConstantDefaultPreferenceStorage<bool>(false), boost::bind(AlwaysValid), false);
    return preference;
}

}  // namespace

// Another handler the user chose is left alone, and asked about again at the
// next launch.
void TakeFTPSAddressesOnce()
{
    Preference<bool>& updated = UpdatedFTPSHelper();
    const std::optional<Utilities::ApplicationRef> handler = Utilities::DefaultFTPHandler();
    if (!handler || handler->GetCreator() != Utilities::kLudraSignature || updated.Get()) return;
    Utilities::MakeDefaultFTPHandler(Utilities::ApplicationRef(*handler));
    updated.Set(true);
    SaveAllPreferences();
}
