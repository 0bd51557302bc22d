// What the transcript does to each text before it is shown and logged:
// the arguments of the commands that carry secrets ("ACCT", "PASS" and
// "ADAT", in any case, after optional leading blanks) are cut off up to the
// end of their line; carriage returns, line feeds and their pairs become one
// line end; and a run of blanks that ends a line is shown as U+25C7
// characters, one per blank. The filter keeps what a text leaves open for
// the next one: the line being masked, the blanks that may yet end a line,
// and the part of a line that the log has not received.
//
// Use: Process(text) for each text in order; show window, log lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Utilities {

class TranscriptFilter {
public:
    // The longest text that one Process call shows, marks included.
    static constexpr size_t kMaximumTextLength = 4094;

    struct Output {
        // For the window: carriage returns as line ends.
        std::string window;
        // The lines this text completed, without their line ends, for the log.
        std::vector<std::string> lines;
    };

    // The text is at most kMaximumTextLength bytes (the caller cuts it).
    Output Process(std::string_view text);

private:
    enum class LineState {
        LeadingBlanks,  // only blanks so far in this line
        FirstWord,      // in the first word, still deciding whether to mask
        Plain,          // shown as it is up to the line end
        Masked,         // dropped up to the line end
    };

    std::string MaskAndJoinLineEnds(std::string_view text);
    void MaskByte(char byte, std::string& output);
    std::string MarkTrailingBlanks(std::string_view text);
    void CollectLines(std::string_view window, std::vector<std::string>& lines);

    LineState mLineState = LineState::LeadingBlanks;
    std::string mFirstWord;        // the first word's bytes so far (at most 4)
    bool mLastWasCarriageReturn = false;  // a line feed right after it ends no further line
    size_t mHeldBlanks = 0;        // blanks at the end of the last text, not shown yet
    std::string mLogLine;          // the shown part of the line the log waits for
};

}  // namespace Utilities
