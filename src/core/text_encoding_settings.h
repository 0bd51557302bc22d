// The two settings every text conversion reads at each call: the encoding of a
// server's names, commands and replies, and the Unicode normalization form of
// decoded text. The preferences library installs its reader of the
// "PreferredEncoding" and "PreferredNormalizationForm" preferences at
// start-up (core/service_slot.h); until then the compiled defaults
// (ISO 8859-1, form C) apply.
#pragma once

#include "core/text_encoding.h"

#include <memory>

namespace Utilities {

class TextEncodingSettings {
public:
    virtual ~TextEncodingSettings() = default;
    virtual unsigned int PreferredEncoding() = 0;
    virtual unsigned int PreferredNormalizationForm() = 0;
};

// nullptr restores the defaults.
void InstallTextEncodingSettings(std::shared_ptr<TextEncodingSettings> settings);

TextEncoding CurrentPreferredEncoding();
// The platform's normalization-form number: 2 composed (C), 0 decomposed (D).
unsigned int CurrentNormalizationForm();

inline constexpr unsigned int kDefaultPreferredEncoding = 0x0201;
inline constexpr unsigned int kDefaultNormalizationForm = 2;

}  // namespace Utilities
