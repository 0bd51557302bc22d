// What the transcript does to each text before it is shown and logged:
// the arguments of the commands that carry secrets ("ACCT", "PASS" and
// "ADAT", in any case, after optional leading blanks) are cut off;
// carriage returns, line feeds and their pairs become one line end; and a
// run of blanks that ends a line is shown as U+25C7 characters, one per
// blank.
//
// A secret verb is looked for at the start of every text, whatever the line
// before it left open, and at the start of every line. Everything after it
// in that text is dropped, line ends included (a password may hold one),
// and stands as one line end when any was dropped; when none was, the line
// stays masked up to the next text's first line end. Nothing later is
// dropped. The filter keeps what a text leaves open for the next one: the
// verbs not yet decided, the masked line, the blanks that may yet end a
// line, and the part of a line that the log has not received.
//
// Use: CutToLongestText(text), then Process(text) for each text in order;
// show window, log lines.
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

    // Cuts a longer text to kMaximumTextLength bytes without splitting a
    // UTF-8 character. When the part cut off held a line end, the kept part
    // ends with one, so that the cut line still ends with its text.
    static std::string CutToLongestText(std::string text);

    // The text is at most kMaximumTextLength bytes (CutToLongestText).
    Output Process(std::string_view text);

    // Whether Process(line + "\n") would show the line as it is, with one
    // line end, and leave the filter at the start of the next line: the
    // filter is at the start of a line, and the line holds no line end, is
    // short enough, does not end with a blank and does not begin with a
    // secret verb. A listing's lines mostly are such lines; true means the
    // line is taken as Process would have taken it.
    bool TakePlainLine(std::string_view line);

private:
    // Whether a line or a text begins with a secret verb: blanks, then the
    // verb's four bytes.
    struct VerbTest {
        enum class Step { LeadingBlanks, Word, Decided };
        Step step = Step::LeadingBlanks;
        std::string word;  // at most four bytes

        // Takes one byte that is not a line end; true when it completes a
        // secret verb.
        bool Take(char byte);
        bool operator==(const VerbTest&) const = default;
    };

    std::string MaskAndJoinLineEnds(std::string_view text);
    bool TakeByte(char byte);
    void StartLine();
    std::string MarkTrailingBlanks(std::string text);
    void CollectLines(std::string_view window, std::vector<std::string>& lines);

    // The tests still open: the current line's, and those of texts that
    // began inside it. Equal tests are kept once, so there are at most five.
    std::vector<VerbTest> mVerbTests = {VerbTest()};
    bool mMaskingLine = false;     // dropped up to the next line end
    bool mLastWasCarriageReturn = false;  // a line feed right after it ends no further line
    size_t mHeldBlanks = 0;        // blanks at the end of the last text, not shown yet
    std::string mLogLine;          // the shown part of the line the log waits for
};

}  // namespace Utilities
