/*
 * Joins each setting's key in the user defaults with a constant default and a validity check, and
 * returns a reference to one shared object, so callers all work on the same preference.
 */
#include "ui/info/info_window_preferences.h"

#include "platform/user_defaults.h"
#include "prefs/preference_storage.h"
#include "prefs/preference_validators.h"
#include "prefs/user_defaults_storage.h"

#include <boost/bind/bind.hpp>

namespace InfoWindowPreferences {
namespace {

// AlwaysValid is bound without a placeholder, so the value being checked is dropped and both true
// and false pass. The caller keeps the new object in a static pointer; it is not deleted.
Preference<bool>* MakeBool(const char* key, bool value)
{
    return new Preference<bool>(UserDefaultsPreferenceStorage<bool>(key, platform::kApplicationDomain, true),
                                ConstantDefaultPreferenceStorage<bool>(value), boost::bind(AlwaysValid), false);
}

}  // namespace

// Made on first use and kept for the run, as every preference is.
Preference<bool>& GeneralPaneOpen()
{
    static Preference<bool>* preference = MakeBool("InfoWindow:GeneralPaneOpen", true);
    return *preference;
}

Preference<bool>& NamePaneOpen()
{
    static Preference<bool>* preference = MakeBool("InfoWindow:NamePaneOpen", true);
    return *preference;
}

Preference<bool>& OwnershipPaneOpen()
{
    static Preference<bool>* preference = MakeBool("InfoWindow:OwnershipPaneOpen", false);
    return *preference;
}

Preference<bool>& TransferPaneOpen()
{
    static Preference<bool>* preference = MakeBool("InfoWindow:TransferPaneOpen", false);
    return *preference;
}

Preference<int>& UnixPermissionsStyle()
{
    // The placeholder puts the stored value first, so the check runs as InRange(value, 0, 2).
    static Preference<int>* preference =
        new Preference<int>(UserDefaultsPreferenceStorage<int>("InfoWindow:UnixPermissionsStyle",
                                                               platform::kApplicationDomain, true),
                            ConstantDefaultPreferenceStorage<int>(0), boost::bind(InRange<int>, boost::placeholders::_1, 0, 2), false);
    return *preference;
}

}  // namespace InfoWindowPreferences
