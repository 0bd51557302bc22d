// Text made safe for markup: HTML with its special characters escaped, XML
// character data without control and format characters, and replacing
// every occurrence of a text in place.
#pragma once

#include <QString>

#include <cstdint>

// "&" (first), "<", ">" and the double quote as entities; the apostrophe
// stays.
QString LDL_escapedHTMLString(const QString& text);

// Tab, line feed and carriage return become spaces; every other character
// of the Unicode categories Cc and Cf is removed.
QString LDL_safeXMLString(const QString& text);

// Replaces every occurrence of target in text, left to right and without
// overlaps (case-sensitive, code unit by code unit); the number replaced.
// An empty target replaces nothing.
uint64_t LDL_replaceAllOccurencesOfString(QString& text, const QString& target, const QString& replacement);
// The same with the replacement escaped for HTML first.
uint64_t LDL_replaceAllOccurencesOfStringWithEscapedHTMLString(QString& text, const QString& target,
                                                               const QString& replacement);
