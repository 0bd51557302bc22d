// Dates as the user and the servers see them: short dates (and times) in the
// user's locale and time zone, ISO 8601 dates in UTC for log lines, the
// compact UTC timestamps of "MDTM", "MFMT" and listing facts, and the file
// system's date-time record. Dates are seconds since 1 January 1904, UTC.
#pragma once

#include "core/cf_holders.h"
#include "core/dates1904.h"

#include <cstddef>
#include <cstdint>
#include <string>

// ---- For people ----

// The short date style of the user's locale, with its short time style when
// withTime is set, in the user's time zone.
Utilities::CFStringRef formatDateForDisplay(int64_t macSeconds, bool withTime);
std::string formatDateForDisplayString(int64_t macSeconds, bool withTime);
// Into a buffer of size bytes, cut at a character, always terminated.
void formatDateForDisplayC(int64_t macSeconds, bool withTime, char* text, size_t size);

// ---- ISO 8601, UTC ("2001-02-03T04:05:06Z") ----

Utilities::CFStringRef currentTimeISO8601();
// One static buffer of 32 bytes, overwritten by each call.
const char* currentTimeISO8601C();
Utilities::CFStringRef formatISO8601(int64_t macSeconds);
std::string formatISO8601String(int64_t macSeconds);
// Into a buffer of size bytes, always terminated.
void formatISO8601C(int64_t macSeconds, char* text, size_t size);

// ---- Server timestamps ("YYYYMMDDHHMMSS", UTC) ----

// The moment of a timestamp, or 0 when the first 14 characters are not one
// (years 1970 to 2040). A year printed as "19" and the years since 1900
// ("19101..." for 2001) is read as meant.
int64_t parseServerTimestamp(const char* text);
// Writes the 14 digits (12 without seconds) into a buffer of 16 bytes; the
// number of characters written, 0 when they do not fit.
size_t formatServerTimestamp(int64_t macSeconds, bool withSeconds, char* text);

// ---- The file system's date-time ----

void makeUTCDateTime(UTCDateTime& dateTime, uint32_t macSeconds);
// The whole seconds; the fraction is dropped.
int64_t utcDateTimeToSeconds(UTCDateTime dateTime);
// Equal to the fraction of a second.
bool sameUTCDateTime(UTCDateTime first, UTCDateTime second);
