// The small text operations the protocol engines, the listing parser and the
// transfer engine use everywhere: byte comparisons that ignore ASCII case,
// file names compared by Unicode collation, bounded copies that never split a
// UTF-8 character, a substring search with case and whole-word rules, the
// quoted part of a reply, counted strings, and one-line tests on strings.
// Every operation that writes into a caller's buffer takes its size.
#pragma once

#include "core/text_encoding.h"
#include "core/transcoding.h"
#include "system/file_ref.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// ---- Comparisons and searches ----

// 0 when equal ignoring ASCII case, else the difference of the first pair
// of bytes that differ (lowered, as signed chars).
int strcmpNoCase(const char* first, const char* second);
// The same over at most n bytes, stopping after a pair that ends a string.
int strncmpNoCase(const char* first, const char* second, size_t n);

// Exact: strcmp. Otherwise the default Unicode collation with composed and
// decomposed forms equal, full- and half-width forms equal, case ignored,
// punctuation significant and digits compared as numbers ('file 9' before
// 'file 10'). A failed collation is logged and gives 1.
int compareFileNames(const char* first, const char* second, bool exact);
// For sorting local items into descending order of their names (the order
// of compareFileNames, reversed): below 0 when the first item goes first. An
// item whose name cannot be read (it is gone) goes last.
int compareItemNamesDescending(const Utilities::FileRef& first, const Utilities::FileRef& second);
// The same in ascending order (names as compareFileNames orders them), a
// gone item still last.
int compareItemNamesBlock(const Utilities::FileRef& first, const Utilities::FileRef& second);

// The position of needle in text between start and end (end exclusive), or
// -1; an empty needle gives start. Without exact case ASCII letters match in
// either case; a whole word has no ASCII letter or digit right before it
// (also before start) or right after it (within end).
int64_t findSubstring(const char* needle, const char* text, int64_t start, int64_t end, bool exactCase,
                      bool wholeWord);
// findSubstring over the whole text, for texts below 32,768 bytes: -1 also
// for a match that lies beyond what the result can count.
int16_t findString(const char* needle, const char* text, bool exactCase, bool wholeWord);

// The text between the first and last double quote, else between the first
// and last apostrophe (a doubled quote is kept as it is), into a buffer of
// size bytes. False, with the buffer untouched, when neither kind forms a
// pair or the quoted text does not fit.
bool extractQuoted(const char* text, char* buffer, size_t size);

// Unicode lower case of UTF-8 text, independent of the locale ("ÉTÉ" gives
// "été"); bytes that are not UTF-8 come out as U+FFFD.
std::string LowercaseUTF8(const std::string& text);

// ---- Copies ----

// Up to size - 1 bytes of source and a NUL; a cut moves back to the start of
// a UTF-8 character when the source is valid UTF-8. The number of source
// bytes not copied (0 when all were).
size_t strlcpyUTF8(char* destination, const char* source, size_t size);
// Appends with the size that remains; the destination's length before
// appending plus the bytes that did not fit (the length alone, nothing
// appended, when the destination already fills size).
size_t strlcatUTF8(char* destination, const char* source, size_t size);
// Like strlcpyUTF8, but the copy also stops before a carriage return or line
// feed: then the result is the length of the source from that byte on.
size_t strlcpyLineUTF8(char* destination, const char* source, size_t size);

// A counted string (length byte and at most 255 bytes, in 256 bytes) from a
// zero-terminated one, cut at 255 bytes as strlcpyUTF8 cuts; and back.
void cToPascalString(StringPtr destination, const char* source);
// The destination holds at least 256 bytes.
void pascalToCString(char* destination, ConstStringPtr source);

// The string's characters, or an empty string when the optional is empty;
// valid as long as the optional is.
const char* optionalCString(const std::optional<std::string>& text);

// ---- Other tests ----

// The plain text of a password as earlier versions scrambled it in shortcut
// files, mirror documents and the legacy preferences: every byte combined
// with a value that depends only on its position, so that applying the
// transform twice gives back the text. The same length.
std::string UnscrambleLegacyPassword(const std::string& scrambled);
// Undoes that scrambling in place. 0, or the status of the failure (logged)
// with the buffer unchanged.
int32_t legacyDecodeInPlace(char* buffer);

// Tests on UTF-8 text; white space is the Unicode white space and line
// breaks (the separators Zs, Zl, Zp, tab to carriage return, and U+0085).
bool LDL_isEmptyString(std::string_view text);
bool LDL_isNotEmptyString(std::string_view text);
// True also for the empty string.
bool LDL_isWhitespaceString(std::string_view text);
bool LDL_isNotWhitespaceString(std::string_view text);
