// The two settings every text conversion reads at each call: the encoding of a
// server's names, commands and replies, and the Unicode normalization form of
// decoded text. The preferences library installs readers of its
// "PreferredEncoding" and "PreferredNormalizationForm" preferences here when
// it is linked in; until then the compiled defaults (ISO 8859-1, form C) apply.
#pragma once

#include "core/text_encoding.h"

namespace Utilities {

using TextEncodingSettingReader = unsigned int (*)();

// Either reader may be null, which restores that setting's default.
void InstallTextEncodingSettings(TextEncodingSettingReader preferredEncoding,
                                 TextEncodingSettingReader normalizationForm);

TextEncoding CurrentPreferredEncoding();
// The platform's normalization-form number: 2 composed (C), 0 decomposed (D).
unsigned int CurrentNormalizationForm();

inline constexpr unsigned int kDefaultPreferredEncoding = 0x0201;
inline constexpr unsigned int kDefaultNormalizationForm = 2;

}  // namespace Utilities
