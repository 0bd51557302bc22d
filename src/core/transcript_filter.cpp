#include "core/transcript_filter.h"

#include "core/transcript_text.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Utilities {

namespace {

constexpr char kLineEnd = '\r';
constexpr std::string_view kBlankMark = "\xE2\x97\x87";  // U+25C7 white diamond

// The commands whose argument is a secret.
constexpr std::array<std::string_view, 3> kSecretVerbs = {"ACCT", "PASS", "ADAT"};
static_assert(std::all_of(kSecretVerbs.begin(), kSecretVerbs.end(), [](std::string_view verb) { return verb.size() == 4; }));

bool IsLeadingBlank(char byte)
{
    return byte == ' ' || byte == '\t';
}

char AsciiUpper(char byte)
{
    return byte >= 'a' && byte <= 'z' ? char(byte - 'a' + 'A') : byte;
}

// Every verb has four letters: the word is folded to upper case once and
// compared whole with each (every listing line passes through here).
bool IsSecretVerb(std::string_view word)
{
    if (word.size() != 4) return false;
    const char upper[4] = {AsciiUpper(word[0]), AsciiUpper(word[1]), AsciiUpper(word[2]), AsciiUpper(word[3])};
    const std::string_view folded(upper, 4);
    return std::find(kSecretVerbs.begin(), kSecretVerbs.end(), folded) != kSecretVerbs.end();
}

bool IsLineEnd(char byte)
{
    return byte == '\r' || byte == '\n';
}

// Where the run of bytes from `from` on ends: the next line end, or the
// text's end.
size_t RunEnd(std::string_view text, size_t from)
{
    while (from < text.size() && !IsLineEnd(text[from])) ++from;
    return from;
}

// Whether a blank comes right before a line end: line ends are few, blanks
// many, so the line ends are looked for.
bool BlankEndsALine(std::string_view text)
{
    for (size_t end = text.find(kLineEnd, 1); end != std::string_view::npos; end = text.find(kLineEnd, end + 1))
        if (text[end - 1] == ' ') return true;
    return false;
}

}  // namespace

bool TranscriptFilter::VerbTest::Take(char byte)
{
    if (step == Step::Decided) return false;
    if (step == Step::LeadingBlanks && IsLeadingBlank(byte)) return false;
    step = Step::Word;
    word += byte;
    if (word.size() < 4) return false;
    step = Step::Decided;
    return IsSecretVerb(word);
}

std::string TranscriptFilter::CutToLongestText(std::string text)
{
    if (text.size() <= kMaximumTextLength) return text;
    const size_t cut = UTF8SafeCutLength(text, kMaximumTextLength);
    const bool endedLine = std::any_of(text.begin() + long(cut), text.end(), IsLineEnd);
    if (!endedLine) {
        text.resize(cut);
        return text;
    }
    text.resize(UTF8SafeCutLength(text, kMaximumTextLength - 1));
    text += '\n';
    return text;
}

TranscriptFilter::Output TranscriptFilter::Process(std::string_view text)
{
    Output output;
    output.window = MarkTrailingBlanks(MaskAndJoinLineEnds(text));
    CollectLines(output.window, output.lines);
    return output;
}

bool TranscriptFilter::TakePlainLine(std::string_view line)
{
    const bool atLineStart = !mMaskingLine && mHeldBlanks == 0 && mLogLine.empty() && mVerbTests.size() == 1 &&
                             mVerbTests.front() == VerbTest();
    if (!atLineStart || line.empty() || line.size() >= kMaximumTextLength || line.back() == ' ') return false;
    if (std::memchr(line.data(), '\r', line.size()) != nullptr || std::memchr(line.data(), '\n', line.size()) != nullptr)
        return false;
    // The verb test of the line's start, as TakeByte would run it: blanks,
    // then four bytes.
    size_t word = 0;
    while (word < line.size() && IsLeadingBlank(line[word])) ++word;
    if (line.size() - word >= 4 && IsSecretVerb(line.substr(word, 4))) return false;
    mLastWasCarriageReturn = false;
    return true;
}

void TranscriptFilter::StartLine()
{
    mVerbTests.assign(1, VerbTest());
    mMaskingLine = false;
}

bool TranscriptFilter::TakeByte(char byte)
{
    bool secret = false;
    for (VerbTest& test : mVerbTests) secret = test.Take(byte) || secret;
    std::erase_if(mVerbTests, [](const VerbTest& test) { return test.step == VerbTest::Step::Decided; });
    return secret;
}

std::string TranscriptFilter::MaskAndJoinLineEnds(std::string_view text)
{
    // This text's own first bytes are tested too: a line left open by the
    // text before (a note, a cut reply) must not hide the verb.
    if (std::find(mVerbTests.begin(), mVerbTests.end(), VerbTest()) == mVerbTests.end())
        mVerbTests.push_back(VerbTest());

    std::string output;
    output.reserve(text.size() + 1);
    bool maskingText = false;       // dropping the rest of this text
    bool droppedLineEnd = false;
    for (size_t i = 0; i < text.size();) {
        const char byte = text[i];
        if (!IsLineEnd(byte) && (maskingText || mMaskingLine || mVerbTests.empty())) {
            // Up to the next line end nothing can start a verb: the run is
            // dropped or shown whole, as byte by byte below.
            const size_t end = RunEnd(text, i);
            if (!maskingText && !mMaskingLine) output.append(text.substr(i, end - i));
            mLastWasCarriageReturn = false;
            i = end;
            continue;
        }
        ++i;
        const bool lineFeedOfPair = byte == '\n' && mLastWasCarriageReturn;
        mLastWasCarriageReturn = byte == '\r';
        if (lineFeedOfPair) continue;
        const bool lineEnd = IsLineEnd(byte);
        if (maskingText) {
            droppedLineEnd = droppedLineEnd || lineEnd;
            continue;
        }
        if (lineEnd) {
            output += kLineEnd;
            StartLine();
            continue;
        }
        if (mMaskingLine) continue;
        // The verb itself is shown; what follows its four letters is the
        // secret, so the decision is made before any of it is written.
        output += byte;
        maskingText = TakeByte(byte);
    }
    if (maskingText) {
        if (droppedLineEnd) {
            output += kLineEnd;
            StartLine();
        } else {
            mVerbTests.clear();
            mMaskingLine = true;
        }
    }
    return output;
}

std::string TranscriptFilter::MarkTrailingBlanks(std::string text)
{
    // Most texts have no blank before a line end or at their end and none
    // held from before: nothing to mark.
    if (mHeldBlanks == 0 && (text.empty() || text.back() != ' ') && !BlankEndsALine(text)) return text;
    // Blanks that ended the previous text come first: this text decides
    // whether they end a line. The whole stays within the longest text.
    const size_t held = std::min(mHeldBlanks, kMaximumTextLength - std::min(text.size(), kMaximumTextLength));
    std::string heldAndText;
    std::string_view combined = text;
    if (held > 0) {
        heldAndText.assign(held, ' ');
        heldAndText.append(text);
        combined = heldAndText;
    }
    mHeldBlanks = 0;

    std::string output;
    output.reserve(combined.size());
    size_t length = combined.size();
    bool marking = true;
    size_t i = 0;
    while (i < combined.size()) {
        if (combined[i] != ' ') {
            const size_t blank = combined.find(' ', i);
            const size_t end = blank == std::string_view::npos ? combined.size() : blank;
            output.append(combined.substr(i, end - i));
            i = end;
            continue;
        }
        size_t end = i;
        while (end < combined.size() && combined[end] == ' ') ++end;
        const size_t run = end - i;
        if (end == combined.size()) {
            // Nothing shows a trailing blank before its line ends, so it
            // is kept back until the next text tells whether it does.
            mHeldBlanks = run;
            break;
        }
        const bool endsLine = combined[end] == kLineEnd;
        if (endsLine && marking && length + 2 * run > kMaximumTextLength) marking = false;
        if (endsLine && marking) {
            for (size_t n = 0; n < run; ++n) output += kBlankMark;
            length += 2 * run;
        } else {
            output.append(run, ' ');
        }
        i = end;
    }
    return output;
}

void TranscriptFilter::CollectLines(std::string_view window, std::vector<std::string>& lines)
{
    for (size_t from = 0; from < window.size();) {
        const size_t lineEnd = window.find(kLineEnd, from);
        if (lineEnd == std::string_view::npos) {
            mLogLine.append(window.substr(from));
            return;
        }
        mLogLine.append(window.substr(from, lineEnd - from));
        lines.push_back(std::move(mLogLine));
        mLogLine.clear();
        from = lineEnd + 1;
    }
}

}  // namespace Utilities
