// Tests on text that may hold a remote address.
#pragma once

#include "core/text_encoding.h"

// Whether the text parses as a remote address in the encoding; false for
// null.
bool looksLikeURL(const char* text, Utilities::TextEncoding encoding);
