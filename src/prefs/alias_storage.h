// The user-defaults form of an alias preference (a folder or file chosen by
// the user): a data value holding the alias record's bytes. The empty alias
// is kept as empty data, so that choosing "none" is remembered as such.
// Include this header wherever UserDefaultsPreferenceStorage<Alias> is used.
#pragma once

#include "prefs/user_defaults_storage.h"

#include "system/alias.h"

template <>
platform::ValueRef ToStoredPreferenceValue<Utilities::Alias>(const Utilities::Alias& value);
template <>
boost::optional<Utilities::Alias> FromStoredPreferenceValue<Utilities::Alias>(const platform::ValueRef& stored);
