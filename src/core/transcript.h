// The transcript: the running record of what the system does on the network
// and with files, written by any code with one printf-style call. Each text
// goes to the one transcript window and, line by line, to the system log
// (category "transcript") while the "TranscriptInDebugLog" preference is on.
// The arguments of "ACCT", "PASS" and "ADAT" never reach either place, and
// blanks that end a line are shown as U+25C7. Main thread only.
#pragma once

#include "core/services_text_window.h"

#include <cstdarg>
#include <string_view>

// Formats like printf (the text is cut at 4,094 bytes, never inside a
// UTF-8 character) and writes the result to the transcript. Reports no error.
void tprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats like printf, appends a line feed and writes the line with tprintf.
void TranscriptLogv(const char* format, va_list arguments) __attribute__((format(printf, 1, 0)));
void TranscriptLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes the line and a line feed as tprintf("%s\n", line) would, but the
// text may wait, in order, until the next tprintf, the next
// TranscriptFlushHeldLines or GetTranscriptWindow call, or the next pass of
// the main run loop, whichever comes first: a listing's lines reach the
// window and the log together, not one call each.
void TranscriptHoldLine(const char* line);
void TranscriptHoldLine(std::string_view line);
// Writes what TranscriptHoldLine holds; nothing when it holds nothing.
void TranscriptFlushHeldLines();

// The transcript window, made hidden on the first call and then shown or
// left hidden as the "TranscriptVisible" preference says; every call returns
// a new reference to the same window. Empty when the window cannot be made
// (no windowing in this process) or has been released at exit.
TextWindowRef GetTranscriptWindow();
