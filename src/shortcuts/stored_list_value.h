// Storing a shortcut list's value under a key of the user defaults: the key
// kept out of preference syncing, and the domain written only when that
// changed something, so saving what is stored already touches no file.
#pragma once

#include "platform/value.h"

#include <string>

// Raises when the value cannot be stored or the domain cannot be written
// (an unwritable folder): the caller can then say the list was not saved.
void StoreListValue(const std::string& key, const std::string& domain, const platform::ValueRef& value);
