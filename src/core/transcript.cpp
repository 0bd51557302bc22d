#include "core/transcript.h"

#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "core/logging.h"
#include "core/text_conversion.h"
#include "core/transcript_filter.h"
#include "core/transcript_settings.h"
#include "platform/run_loop.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// The window is cut back to its last lines within 2,000 characters once it
// holds more than 100,000.
constexpr uint32_t kPruneLimit = 100000;
constexpr uint32_t kPruneKeep = 2000;

// The transcript's state lives for the whole process: exit handlers may
// still write to it after static objects are gone.
struct TranscriptState {
    Utilities::TranscriptFilter filter;
    TextWindowRef window;
    bool failureLogged = false;   // a failed attempt to make the window was reported
    bool windowReleased = false;  // released at exit; never made again
    // Held lines, already filtered: each text's part for the window, one
    // after the other in heldWindowText and ending where heldWindowEnds
    // says (one end per text, empty ones included, for they prune too), so
    // that a listing's thousands of lines cost no allocation each; the log's
    // messages; whether their flush is posted to the run loop.
    std::string heldWindowText;
    std::vector<size_t> heldWindowEnds;
    std::vector<Utilities::LogMessage> heldLogMessages;
    bool flushPosted = false;
};

TranscriptState& State()
{
    static TranscriptState* state = new TranscriptState;
    return *state;
}

TextWindowRef TranscriptWindow();

void ReleaseTranscriptWindow()
{
    TranscriptState& state = State();
    // The windows may be gone by now; what is held still reaches the log.
    state.heldWindowText.clear();
    state.heldWindowEnds.clear();
    if (!state.heldLogMessages.empty())
        Utilities::Logging::shared().logTranscriptMessages(std::exchange(state.heldLogMessages, {}));
    state.windowReleased = true;
    state.window = TextWindowRef();
}

std::string FormatText(const char* format, va_list arguments)
{
    va_list copy;
    va_copy(copy, arguments);
    char small[512];
    const int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0) return {};  // a formatting error: nothing usable was produced
    if (size_t(needed) < sizeof small) return std::string(small, size_t(needed));
    std::string text(size_t(needed) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, arguments);
    text.resize(size_t(needed));
    return text;
}

// What the log receives: the line as UTF-8, decoded the way the window
// decodes it when it is not UTF-8 already.
std::string LogText(const std::string& line)
{
    if (Utilities::IsValidUTF8(line.data(), line.size())) return line;
    try {
        return Utilities::FromPreferredEncodingOrMacRoman(line);
    } catch (...) {
        LogCurrentException();
        return {};
    }
}

bool LogsTranscript()
{
    return Utilities::Logging::shared().transcriptLog() != nullptr && Utilities::TranscriptInDebugLogSetting();
}

// The held texts go to the window and the log as their own calls would
// have sent them, each sink in one go.
void FlushHeld()
{
    TranscriptState& state = State();
    if (state.heldWindowEnds.empty()) return;
    // Taken out first: appending may write to the transcript again.
    std::string text = std::exchange(state.heldWindowText, {});
    std::vector<size_t> ends = std::exchange(state.heldWindowEnds, {});
    std::vector<Utilities::LogMessage> messages = std::exchange(state.heldLogMessages, {});
    try {
        std::vector<std::string_view> texts;
        texts.reserve(ends.size());
        size_t start = 0;
        for (const size_t end : ends) {
            texts.push_back(std::string_view(text).substr(start, end - start));
            start = end;
        }
        if (TextWindowRef window = TranscriptWindow()) TextWindowRef::PruneAndAppendEach(window, kPruneLimit, kPruneKeep, texts);
    } catch (...) {
        LogCurrentException();
    }
    // The next batch of a listing is as long: it is held in the same room.
    text.clear();
    ends.clear();
    if (state.heldWindowEnds.empty()) {
        state.heldWindowText.swap(text);
        state.heldWindowEnds.swap(ends);
    }
    if (!messages.empty()) Utilities::Logging::shared().logTranscriptMessages(std::move(messages));
}

void PostFlush();

void Hold(Utilities::TranscriptFilter::Output output)
{
    TranscriptState& state = State();
    state.heldWindowText += output.window;
    state.heldWindowEnds.push_back(state.heldWindowText.size());
    if (!output.lines.empty() && LogsTranscript()) {
        for (const std::string& line : output.lines)
            state.heldLogMessages.push_back(Utilities::Logging::TranscriptLineMessage(LogText(line)));
    }
    PostFlush();
}

// A plain line (TranscriptFilter::TakePlainLine): its window text is the
// line and the transcript's line end, and it completes one line for the log.
void Hold(std::string_view line)
{
    TranscriptState& state = State();
    state.heldWindowText.append(line);
    state.heldWindowText += '\r';
    state.heldWindowEnds.push_back(state.heldWindowText.size());
    if (LogsTranscript())
        state.heldLogMessages.push_back(Utilities::Logging::TranscriptLineMessage(LogText(std::string(line))));
    PostFlush();
}

void PostFlush()
{
    TranscriptState& state = State();
    if (state.flushPosted) return;
    state.flushPosted = true;
    platform::RunLoop::Main().post([] {
        State().flushPosted = false;
        FlushHeld();
    });
}

void WriteText(std::string text, bool hold)
{
    TranscriptState& state = State();
    // What was held goes first, so the order stays as written.
    if (!hold) FlushHeld();
    text = Utilities::TranscriptFilter::CutToLongestText(std::move(text));
    Utilities::TranscriptFilter::Output output = state.filter.Process(text);
    if (hold) {
        Hold(std::move(output));
        return;
    }

    try {
        TextWindowRef window = TranscriptWindow();
        if (window) {
            TextWindowRef::Prune(window, kPruneLimit, kPruneKeep);
            if (!output.window.empty()) TextWindowRef::Append(window, output.window.data(), output.window.size());
        }
    } catch (...) {
        LogCurrentException();
    }

    if (output.lines.empty() || !Utilities::TranscriptInDebugLogSetting()) return;
    for (const std::string& line : output.lines) Utilities::Logging::shared().logTranscriptLine(LogText(line));
}

}  // namespace

void tprintf(const char* format, ...)
{
    try {
        va_list arguments;
        va_start(arguments, format);
        std::string text = FormatText(format, arguments);
        va_end(arguments);
        WriteText(std::move(text), false);
    } catch (...) {
        LogCurrentException();
    }
}

void TranscriptLogv(const char* format, va_list arguments)
{
    try {
        std::string line = FormatText(format, arguments);
        line += '\n';
        tprintf("%s", line.c_str());
    } catch (...) {
        LogCurrentException();
    }
}

void TranscriptLog(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    TranscriptLogv(format, arguments);
    va_end(arguments);
}

void TranscriptHoldLine(const char* line)
{
    TranscriptHoldLine(std::string_view(line));
}

void TranscriptHoldLine(std::string_view line)
{
    try {
        // A line the filter lets through as it is skips the filter's copies.
        if (State().filter.TakePlainLine(line)) {
            Hold(line);
            return;
        }
        std::string text(line);
        text += '\n';
        WriteText(std::move(text), true);
    } catch (...) {
        LogCurrentException();
    }
}

void TranscriptFlushHeldLines()
{
    try {
        FlushHeld();
    } catch (...) {
        LogCurrentException();
    }
}

TextWindowRef GetTranscriptWindow()
{
    TranscriptFlushHeldLines();
    return TranscriptWindow();
}

namespace {

TextWindowRef TranscriptWindow()
{
    TranscriptState& state = State();
    if (state.windowReleased || state.window) return state.window;
    // A window of text windows no longer installed is let go; the ones
    // installed now make the next.
    state.window = TextWindowRef();
    try {
        TextWindowRef window;
        TextWindowRef::Open(window, LocalizedString("Ludra Transcript", "Transcript window: window title"), true, false);
        SetWindowThingVisible(window, Utilities::TranscriptVisibleSetting());
        state.window = window;
        std::atexit(ReleaseTranscriptWindow);
    } catch (...) {
        // Without a window the transcript still reaches the log; the window
        // is tried again at the next text (it may be too early at start-up),
        // and only the first failure is reported.
        if (!state.failureLogged) LogCurrentException();
        state.failureLogged = true;
    }
    return state.window;
}

}  // namespace
