// A shortcut from the packed address record of earlier versions.
#pragma once

#include "model/coded_url.h"
#include "shortcuts/shortcut.h"

// The record's name, its access spec and a new identifier; throws the
// address parser's error for an address that does not parse.
Utilities::required_ptr<Shortcut> ShortcutFromCodedURL(const CodedURL& record);
