// Conversion of text to one line-ending convention, for text-mode
// transfers, one chunk at a time: a carriage return that ends a chunk may be
// the first half of a CR LF pair, so it waits for the next chunk in the
// caller's pending flag.
#pragma once

#include "core/memory_manager.h"

#include <cstdint>

// Line-ending styles.
inline constexpr int16_t kLineEndingCR = 1;
inline constexpr int16_t kLineEndingLF = 2;
inline constexpr int16_t kLineEndingCRLF = 3;

// Rewrites the text in the handle: every LF, CR LF and lone CR becomes the
// style's line end. pending: a CR that ended the previous chunk (set here
// when this chunk ends in one and is not the last). A style other than the
// three leaves everything as it was. Reports nothing: when memory runs out
// the handle keeps its text unconverted, with the pending CR put in front
// when that could be done.
void convertLineEndingsInHandle(Handle text, int16_t style, bool& pending, bool lastChunk);
