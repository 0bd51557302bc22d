// The text helpers of addresses: percent escapes both ways, and the reading
// of address bytes in the first of several candidate encodings.
#pragma once

#include "core/text_encoding.h"

#include <optional>
#include <string>

// Letters, digits and ! $ ' ( ) * + - . _ stay as they are, and "/" unless
// escapeSlash; every other byte becomes "%" and two upper-case hex digits.
std::string EncodeURLEscapes(const std::string& text, bool escapeSlash);

// An address as a person types or pastes it, or as a desktop hands it over,
// in the form the address grammar reads: in the user information and the
// path, bytes outside printable ASCII (UTF-8 text), spaces, the characters
// " # < > [ ] ^ ` { | } and a "%" that does not begin an escape become
// escapes; the scheme, the host and the port are left as they are, and so
// is white space around the address with its angle brackets. Text without
// "://" comes back unchanged.
std::string EscapeTypedAddress(const std::string& text);

// "%" and two hex digits become that byte; "+" stays "+". Throws
// std::runtime_error for a "%" without two hex digits after it.
std::string DecodeURLEscapes(const std::string& text);

// The bytes read in the first candidate that can read them, written in the
// target encoding; nothing when no candidate reads them or the target cannot
// hold the text. Text of unknown encoding is written as Mac Roman.
std::optional<std::string> DecodeURLTextInEncodings(const std::string& bytes,
                                                    const Utilities::TextEncodingList& encodings,
                                                    Utilities::TextEncoding target);
