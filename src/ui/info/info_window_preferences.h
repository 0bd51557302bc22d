// The Get Info window's remembered settings: which of its four sections
// are open, and the style of its permission text.
#pragma once

#include "prefs/preference.h"

namespace InfoWindowPreferences {

Preference<bool>& GeneralPaneOpen();    // "InfoWindow:GeneralPaneOpen", default true
Preference<bool>& NamePaneOpen();       // "InfoWindow:NamePaneOpen", default true
Preference<bool>& OwnershipPaneOpen();  // "InfoWindow:OwnershipPaneOpen", default false
Preference<bool>& TransferPaneOpen();   // "InfoWindow:TransferPaneOpen", default false
// "InfoWindow:UnixPermissionsStyle", 0 to 2; any other stored value gives
// the default 0.
Preference<int>& UnixPermissionsStyle();

}  // namespace InfoWindowPreferences
