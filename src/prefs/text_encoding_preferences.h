// The two settings that govern every text conversion: the encoding of a
// server's names, commands and replies ("PreferredEncoding", a platform
// encoding number, by default 513, ISO 8859-1) and the Unicode normalization
// form of decoded text ("PreferredNormalizationForm": 2 composed, 0
// decomposed). The conversions read them at every call, so a change applies
// from the next conversion on.
#pragma once

#include "prefs/preference.h"

extern Preference<unsigned int> PreferredEncoding;
extern Preference<unsigned int> PreferredNormalizationForm;
