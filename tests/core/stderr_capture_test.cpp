/*
 * Tests how bytes written to stderr become log lines. A splitter takes chunks of differing sizes
 * and returns finished lines, each with its line feed, while finish gives what is left; a decoder
 * replaces ill-formed UTF-8; the capture reads a pipe, logs the lines and can copy the bytes on
 * unchanged. The capture tests write to a real pipe first and only then read it on the same
 * thread, so their data must fit the pipe's buffer.
 */
#include "core/log_object.h"
#include "core/log_text.h"
#include "core/stderr_capture.h"
#include "log_test_support.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace Utilities;

namespace {

// The Unicode replacement character U+FFFD, encoded as UTF-8.
const std::string kReplacement = "\xEF\xBF\xBD";

}  // namespace

TEST(StderrLineSplitter, JoinsSplitWritesIntoLinesAndKeepsTheUnfinishedRest)
{
    // The line has 5001 bytes with its line feed; the case below cuts it into 2048, 2048 and 905.
    const std::string longLine = std::string(3000, 'a') + std::string(2000, 'b') + "\n";
    const struct {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
        // An input that ends with a line feed leaves nullopt here, not an empty string.
        std::optional<std::string> rest;
    } cases[] = {
        {"one write, a line and a rest", {"abc\ndef"}, {"abc\n"}, "def"},
        {"a line split over writes", {"ab", "c", "\n"}, {"abc\n"}, std::nullopt},
        {"two lines in one write", {"one\ntwo\n"}, {"one\n", "two\n"}, std::nullopt},
        {"a line longer than a read", {longLine.substr(0, 2048), longLine.substr(2048, 2048), longLine.substr(4096)},
         {longLine}, std::nullopt},
        {"a character split over writes", {"caf\xC3", "\xA9\n"}, {"caf\xC3\xA9\n"}, std::nullopt},
        {"invalid bytes", {"bad \xFF\xFE byte\n"}, {"bad " + kReplacement + kReplacement + " byte\n"}, std::nullopt},
        {"a cut sequence at the end", {"end \xE2\x82"}, {}, "end " + kReplacement},
        {"empty lines", {"\n\n"}, {"\n", "\n"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StderrLineSplitter splitter;
        std::vector<std::string> lines;
        for (const std::string& chunk : c.chunks) {
            for (std::string& line : splitter.append(chunk)) lines.push_back(std::move(line));
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(splitter.finish(), c.rest);
        EXPECT_EQ(splitter.finish(), std::nullopt) << "the rest is given once";
    }
}

TEST(DecodeUtf8Lossily, ReplacesEachIllFormedSequenceAndKeepsTheRest)
{
    // A byte that cannot belong to a valid sequence gets its own replacement, while a sequence
    // that is only cut short gets one as a whole: 0xC0 0xAF gives two marks, 0xE2 0x82 before x
    // gives one.
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"plain", "plain"},
        {"\xF0\x9F\x98\x80 \xC3\xA9", "\xF0\x9F\x98\x80 \xC3\xA9"},
        {"\xC0\xAF", kReplacement + kReplacement},                               // overlong
        {"\xED\xA0\x80", kReplacement + kReplacement + kReplacement},            // surrogate
        {"\xF4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement},  // beyond U+10FFFF
        {"\xE2\x82x", kReplacement + "x"},                                        // cut short, next byte kept
        {"\x80", kReplacement},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(DecodeUtf8Lossily(c.bytes), c.text);
    }
}

TEST(StderrCapture, LogsEveryLineOfThePipeAndCopiesTheBytesOn)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const auto copyPath = test_support::MakeScratchFolder() / "copy";
    int copy = ::open(copyPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(copy, 0);

    const std::string bytes = "first\nsecond\nno line feed";
    ASSERT_EQ(::write(pipeEnds[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(pipeEnds[1]);

    Log log;
    auto recorder = std::make_shared<log_test::RecordingLogger>();
    log.addLogger(recorder);
    StderrCapture capture(pipeEnds[0], copy, log);
    // run reads until the end of the stream, so the write end had to be closed first; the last
    // piece, which has no line feed, must be logged by the time it returns.
    capture.run();
    ::close(copy);

    EXPECT_EQ(recorder->texts(), (std::vector<std::string>{"first\n", "second\n", "no line feed"}));
    for (const auto& message : recorder->messages()) EXPECT_EQ(message.flag, LogFlag::Info);
    EXPECT_EQ(test_support::ReadFile(copyPath), bytes);
}

TEST(StderrCapture, DrainLogsWhatWasWrittenWithoutWaitingForTheEndOfTheStream)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    Log log;
    auto recorder = std::make_shared<log_test::RecordingLogger>();
    log.addLogger(recorder);
    // The -1 takes the place of the copy descriptor; this test looks only at the log.
    StderrCapture capture(pipeEnds[0], -1, log);

    const std::string lastWords = "fatal: giving up\nexit";
    ASSERT_EQ(::write(pipeEnds[1], lastWords.data(), lastWords.size()), ssize_t(lastWords.size()));
    capture.drain();
    EXPECT_EQ(recorder->texts(), (std::vector<std::string>{"fatal: giving up\n", "exit"}))
        << "the pipe is still open, as descriptor 2 is at exit";

    ::close(pipeEnds[1]);
    // Closing the write end lets run meet the end of the stream; the count of 2 shows that drain
    // left no rest behind to be logged again.
    capture.run();
    EXPECT_EQ(recorder->texts().size(), 2u) << "nothing is logged twice";
}
